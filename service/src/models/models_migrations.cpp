/*
 * Builds the models family's migrations. The first creates the providers, model_types and models
 * tables, and the second fills model_types with the seeded types. Both are passed through
 * storage::both_engines and written with {{id}}, {{bigint}} and {{now}} placeholders in place of
 * engine-specific SQL. They must stay in this order, because the seed rows need the table to
 * exist.
 */
#include "models/models_migrations.hpp"

#include "models/model_type_seeds.hpp"
#include "storage/migration_text.hpp"

namespace tessaro::service::models {
namespace {

// Makes a SQL string literal by doubling each single quote: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The seeded vocabulary as INSERT statements (the drawings are ours and fixed), stamped with
// the current Unix time.
std::string seed_sql() {
  std::string sql;
  for (const SeedType& type : seed_types()) {
    // Each seeded row has owner_id NULL, which marks it as shared. The unique index treats NULL as
    // owner 0, so seeds can clash only with each other, and the store's create refuses user types
    // that repeat a seeded value.
    sql +=
        "INSERT INTO model_types (owner_id, type_name, type_value, description, model_icon, "
        "created_at) VALUES (NULL, " +
        quoted(type.name) + ", " + quoted(type.value) + ", " + quoted(type.description) + ", " +
        quoted(svg_data_url(type.svg)) + ", {{now}});\n";
  }
  return sql;
}

}  // namespace

std::vector<storage::Migration> models_migrations() {
  return {
      storage::both_engines("models-1-providers-types-models", R"sql(
CREATE TABLE providers (
  id {{id}},
  user_id {{bigint}} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  provider TEXT NOT NULL,
  provider_name TEXT NOT NULL,
  key_sealed TEXT NOT NULL DEFAULT '',
  secret_sealed TEXT NOT NULL DEFAULT '',
  baseurl TEXT NOT NULL DEFAULT '',
  organization TEXT NOT NULL DEFAULT '',
  project TEXT NOT NULL DEFAULT '',
  is_content_array INTEGER NOT NULL DEFAULT 1,
  provider_icon TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  created_at {{bigint}} NOT NULL,
  UNIQUE (user_id, provider)
);
CREATE TABLE model_types (
  id {{id}},
  owner_id {{bigint}} REFERENCES users(id) ON DELETE CASCADE,
  type_name TEXT NOT NULL,
  type_value TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  model_icon TEXT NOT NULL DEFAULT '',
  default_provider TEXT NOT NULL DEFAULT '',
  created_at {{bigint}} NOT NULL
);
CREATE UNIQUE INDEX model_types_by_value ON model_types(COALESCE(owner_id, 0), type_value);
CREATE TABLE models (
  id {{id}},
  user_id {{bigint}} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  value TEXT NOT NULL,
  type TEXT NOT NULL,
  provider TEXT NOT NULL,
  is_valid INTEGER NOT NULL DEFAULT 1,
  created_at {{bigint}} NOT NULL,
  UNIQUE (user_id, label)
);
CREATE INDEX models_by_type ON models(user_id, type, is_valid);
)sql"),
      storage::both_engines("models-2-seed-types", seed_sql()),
  };
}

}  // namespace tessaro::service::models
