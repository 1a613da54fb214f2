#pragma once

// A schema step written once for both engines: the words that differ are named by a
// placeholder and each engine's text is made from it.
//   {{id}}      a table's own generated key
//   {{bigint}}  a 64-bit whole number (ids of other rows, Unix times)
//   {{now}}     the current Unix time in seconds

#include <string>
#include <string_view>

#include "storage/database.hpp"

namespace tessaro::service::storage {

enum class Engine { sqlite, postgres };

// `text` with each placeholder replaced by the engine's words.
std::string engine_text(std::string_view text, Engine engine);

// A migration whose SQLite and PostgreSQL texts are made from one text.
Migration both_engines(std::string id, std::string_view text);

}  // namespace tessaro::service::storage
