/*
 * Builds the host's save dialog on GTK's native file chooser, parented to the engine's window.
 * Each request makes a PendingSave that leaves its unique_ptr before the dialog shows. on_response
 * takes it back, drops the dialog reference and passes the chosen path, or nothing on cancel, to
 * the answer.
 */
#include "platform/save_dialog.hpp"

#include <memory>

#include "engine.hpp"

namespace tessaro::platform {

namespace {

// Alive from show until the response; owns the dialog and the answer.
struct PendingSave {
  GtkFileChooserNative* dialog = nullptr;
  SaveDialogAnswer answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Taking ownership back here frees the request however the dialog ended.
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // May be null; the answer then gets no path, the same as on cancel.
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (name != nullptr) chosen = std::filesystem::path(name);
    g_free(name);
  }
  g_object_unref(pending->dialog);
  pending->answer(std::move(chosen));
}

}  // namespace

SaveDialog native_save_dialog(Engine& engine) {
  // The engine is taken to be the GTK backend; its window is read once and reused by every later
  // request.
  GtkWindow* parent = static_cast<gtk::GtkEngine&>(engine).window();
  return [parent](const SaveDialogRequest& request, SaveDialogAnswer answer) {
    auto pending = std::make_unique<PendingSave>();
    pending->answer = std::move(answer);
    pending->dialog = gtk_file_chooser_native_new(request.title.c_str(), parent,
                                                  GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!request.suggested_name.empty())
      gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    if (!request.filter_patterns.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, request.filter_name.c_str());
      for (const std::string& pattern : request.filter_patterns)
        gtk_file_filter_add_pattern(filter, pattern.c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->dialog), TRUE);
    // From here the response handler owns the request.
    PendingSave* raw = pending.release();
    g_signal_connect(raw->dialog, "response", G_CALLBACK(on_response), raw);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(raw->dialog));
  };
}

}  // namespace tessaro::platform
