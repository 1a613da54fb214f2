#include "documents/document_routes.hpp"

#include <chrono>

#include "core/fields.hpp"
#include "documents/background_indexer.hpp"
#include "documents/document_store.hpp"
#include "records/flag_field.hpp"
#include "records/iso_time.hpp"
#include "records/text_rules.hpp"

namespace tessaro::service::documents {
namespace {

using nlohmann::json;
using Store = std::shared_ptr<DocumentStore>;

constexpr const char* kAbsent = "文档不存在";  // also for another user's: ids cannot be probed
constexpr size_t kMaxName = 200;
constexpr size_t kMaxLayout = 50;
constexpr size_t kChunkBytes = 1 << 20;
constexpr const char* kContent = "view_content";

json entry_json(const DocumentEntry& e) {
  return {{"view_id", e.id},
          {"name", e.name},
          {"is_favorite", e.favorite ? 1 : 0},
          {"layout", e.layout},
          {"parent_view_id", e.parent_id},
          {"created_time", records::iso_time(e.created_at)},
          {"updated_time", records::iso_time(e.updated_at)}};
}

// The open reply written by hand, so the stored content goes out byte for byte: the envelope's
// JSON writer would reorder object members and reformat numbers. The content, megabytes maybe,
// is sent from where the store put it rather than copied into one text with the rest.
Reply document_reply(Document document) {
  std::string head =
      entry_json(document.entry).dump(-1, ' ', false, json::error_handler_t::replace);
  head.pop_back();  // the closing brace: the content goes in as the last member
  head.insert(0, R"({"Status":200,"Message":"","Document":)");
  head.append(",\"view_content\":");
  auto parts = std::make_shared<std::pair<std::string, std::optional<std::string>>>(
      std::move(head), std::move(document.content));
  return Reply::streamed("application/json; charset=utf-8", [parts](const ChunkSink& sink) {
    // Both sides views: a std::string on one side would make the whole a temporary copy.
    const std::string_view content =
        parts->second ? std::string_view(*parts->second) : std::string_view("null");
    if (!sink(parts->first)) return;
    for (size_t at = 0; at < content.size(); at += kChunkBytes) {
      if (!sink(content.substr(at, kChunkBytes))) return;
    }
    sink("}}");
  });
}

Reply create(const Store& store, const Call& call) {
  Fields in(call.body);
  NewDocument document;
  document.name = in.text("name", "文档名称");
  document.layout = in.optional_text("layout", "布局").value_or("default");
  document.parent_id = in.optional_integer("parent_view_id", "上级页面").value_or(0);
  if (!in.ok()) return in.error();
  for (auto problem : {records::name_problem(document.name, "文档名称", kMaxName),
                       records::name_problem(document.layout, "布局", kMaxLayout)}) {
    if (problem) return Reply::fail(400, *problem);
  }
  const auto id = store->create(call.user(), document, call.now_seconds());
  // Another user's document answers like an absent one: ids cannot be probed.
  if (!id) return Reply::fail(404, "上级页面不存在");
  return Reply::ok({{"view_id", *id}, {"name", document.name}}, "页面已创建");
}

Reply list(const Store& store, const Call& call, DocumentList which) {
  Fields in(call.body);
  const int64_t workspace = in.optional_integer("workspaceId", "工作区").value_or(kWorkspace);
  if (!in.ok()) return in.error();
  json views = json::array();
  for (const auto& entry : store->list(call.user(), workspace, which)) {
    views.push_back(entry_json(entry));
  }
  return Reply::ok({{"Views", std::move(views)}});
}

Reply open(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("view_id", "文档编号");
  if (!in.ok()) return in.error();
  const auto document = store->open(call.user(), id);
  if (!document) return Reply::fail(404, kAbsent);
  return document_reply(std::move(*document));
}

Reply remove(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("view_id", "文档编号");
  if (!in.ok()) return in.error();
  if (!store->remove(call.user(), id)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"view_id", id}}, "文档已删除");
}

Reply rename(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("view_id", "文档编号");
  const std::string name = in.text("name", "文档名称");
  if (!in.ok()) return in.error();
  if (auto problem = records::name_problem(name, "文档名称", kMaxName)) {
    return Reply::fail(400, *problem);
  }
  if (!store->rename(call.user(), id, name)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"view_id", id}}, "重命名成功");
}

Reply set_favorite(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("view_id", "文档编号");
  const bool favorite = records::bit(in, call.body, "status", "收藏状态");
  if (!in.ok()) return in.error();
  if (!store->set_favorite(call.user(), id, favorite, call.now_seconds())) {
    return Reply::fail(404, kAbsent);
  }
  return Reply::ok({{"view_id", id}}, favorite ? "已收藏" : "已取消收藏");
}

// The content is one member of a body that may be megabytes of images: the body check has
// checked it without building it and found where it lies (see register_document_routes), and
// its text is stored as the client wrote it.
Reply save(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("view_id", "文档编号");
  if (!in.ok()) return in.error();
  const auto& content = call.raw;
  if (!content || *content == "null") return Reply::fail(400, "缺少文档内容（view_content）");
  // The editor's value is an array of blocks; a text is read as an HTML fragment.
  if (content->front() != '[' && content->front() != '"') {
    return Reply::fail(400, "文档内容（view_content）必须是 JSON 数组");
  }
  // `now` was read when the request arrived, before its body was parsed.
  const int64_t received_us =
      std::chrono::duration_cast<std::chrono::microseconds>(call.now.time_since_epoch()).count();
  if (!store->save_content(call.user(), id, *content, received_us)) {
    return Reply::fail(404, kAbsent);
  }
  return Reply::ok({{"view_id", id}}, "已保存");
}

}  // namespace

void register_document_routes(Router& router, const ServiceContext& context) {
  const Store& store = context.stores.documents;
  const auto route = [&](const char* name, auto handler) {
    router.post(std::string("/api/vip/lumo_note/") + name,
                [store, handler](const Call& call) { return handler(store, call); });
  };
  route("create_view", create);
  route("get_private_views",
        [](const Store& s, const Call& c) { return list(s, c, DocumentList::all); });
  route("get_favorites",
        [](const Store& s, const Call& c) { return list(s, c, DocumentList::favorites); });
  route("open_view", open);
  route("delete_view", remove);
  route("rename_view", rename);
  route("set_favorite", set_favorite);
  // The search's text index follows each stored save on a worker of its own, so the reply never
  // waits for the text of megabytes of content. The worker stops with these routes, which the
  // service drops before the stores they use.
  std::shared_ptr<BackgroundIndexer> indexer;
  if (context.stores.document_index) {
    indexer = std::make_shared<BackgroundIndexer>(context.stores.document_index, context.log);
  }
  router.post_keeping_raw("/api/vip/lumo_note/update_document_content", kContent,
                          [store, indexer](const Call& call) {
                            Reply reply = save(store, call);
                            if (indexer && reply.status == 200) indexer->saved(call.user());
                            return reply;
                          });
}

}  // namespace tessaro::service::documents
