#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::platform {

class Engine;

// What the system's save dialog is opened with: its title, the file name it proposes and the
// kind of file it lists (a name such as "Markdown" and its patterns such as "*.md").
struct SaveDialogRequest {
  std::string title;
  std::string suggested_name;
  std::string filter_name;
  std::vector<std::string> filter_patterns;
};

// The path the user chose, or nothing when the dialog was cancelled. Called once, on the main
// thread.
using SaveDialogAnswer = std::function<void(std::optional<std::filesystem::path>)>;
// Opens a save dialog for the window (main thread); the answer may come later.
using SaveDialog = std::function<void(const SaveDialogRequest&, SaveDialogAnswer)>;

// The save dialog of the compiled-in backend, over the engine's window.
SaveDialog native_save_dialog(Engine& engine);

}  // namespace tessaro::platform
