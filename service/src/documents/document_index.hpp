#pragma once

// The text index of the users' documents, which the message search also searches. It is kept
// beside the stored content and never holds up a save: every stored content is queued for the
// index by the store itself, a worker after the save takes it off the queue once its text is
// kept (background_indexer.hpp), and what is still queued (the worker was behind or stopped,
// contents stored before the index existed) is indexed by the next search of its owner.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::documents {

// A document found for a search: its name and indexed text.
struct IndexedDocument {
  int64_t document_id = 0;
  std::string name;
  std::string text;
};

// A stored content whose text is not in the index yet.
struct QueuedContent {
  int64_t document_id = 0;
  int64_t received_us = 0;  // when the save that stored it arrived
  std::string content;      // the JSON text as stored
};

// Every function is one transaction and sees only the given user's documents.
class DocumentIndex {
 public:
  virtual ~DocumentIndex() = default;

  // Keeps `text` as the document's searchable text, when the content saved at `received_us` is
  // still the one queued for it; otherwise (a later save is stored, or the document is gone)
  // nothing changes. Returns whether the text was kept.
  virtual bool keep(int64_t user_id, int64_t document_id, const std::string& text,
                    int64_t received_us) = 0;

  // Documents of the user whose name or text contains `term` (ASCII compared without regard to
  // case), at most `limit`: through the trigram index for terms of three or more characters,
  // by a scan of the user's documents for shorter ones.
  virtual std::vector<IndexedDocument> containing(int64_t user_id, const std::string& term,
                                                  size_t limit) = 0;

  // The user's stored contents still queued for the index, at most `limit`.
  virtual std::vector<QueuedContent> queued(int64_t user_id, size_t limit) = 0;
};

std::unique_ptr<DocumentIndex> make_sqlite_document_index(storage::Database& database);

}  // namespace tessaro::service::documents
