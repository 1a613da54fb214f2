#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::documents {

// Every user has one workspace; its number is what the interface sends.
inline constexpr int64_t kWorkspace = 1;

struct DocumentEntry {
  int64_t id = 0;
  std::string name;
  bool favorite = false;
  std::string layout;
  int64_t parent_id = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

// The parent numbers of a top-level document: 0, or the workspace number, which the interface
// sends for every new page.
inline bool is_top_level(int64_t parent_id) {
  return parent_id == 0 || parent_id == kWorkspace;
}

struct NewDocument {
  std::string name;
  std::string layout = "default";
  int64_t parent_id = 0;
};

struct Document {
  DocumentEntry entry;
  std::optional<std::string> content;  // the exact JSON text saved; nullopt before any save
};

enum class DocumentList { all, favorites };

// The user's documents ("views"). Every function is one transaction; a document of another
// user is treated exactly like an absent one. Times are Unix seconds.
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  // Creates an empty document in the user's workspace; returns its id (from the id sequence
  // conversations share). The parent is the top level (is_top_level) or one of the user's
  // documents; nullopt, with nothing created, when it is neither.
  virtual std::optional<int64_t> create(int64_t user_id, const NewDocument& document,
                                        int64_t now) = 0;
  // The documents of the user's workspace, newest first; favourites in the order they were
  // made favourites, newest first. Another workspace number lists nothing.
  virtual std::vector<DocumentEntry> list(int64_t user_id, int64_t workspace,
                                          DocumentList which) = 0;
  virtual std::optional<Document> open(int64_t user_id, int64_t document_id) = 0;
  // Each returns false when the document is absent; nothing changes then.
  virtual bool remove(int64_t user_id, int64_t document_id) = 0;
  virtual bool rename(int64_t user_id, int64_t document_id, const std::string& name) = 0;
  virtual bool set_favorite(int64_t user_id, int64_t document_id, bool favorite, int64_t now) = 0;
  // Replaces the content with `json_text`, which must be one JSON value, unless a save received
  // later (`received_us`: microseconds since the epoch when its request arrived) is stored
  // already: saves that overlap end with the last one received, whichever finishes last. True
  // in both cases; false only when the document is absent.
  virtual bool save_content(int64_t user_id, int64_t document_id, std::string_view json_text,
                            int64_t received_us) = 0;
};

std::unique_ptr<DocumentStore> make_sqlite_document_store(storage::Database& database);

}  // namespace tessaro::service::documents
