#include "drafts/draft_commands.h"

#include "drafts/draft_store.h"

namespace plumeta::drafts {
namespace {

template <typename Run>
bridge::Outcome with_store(Run run) {
  std::string error;
  DraftStore* store = program_store(&error);
  if (store == nullptr) return bridge::Outcome::failure(error);
  return run(*store);
}

bridge::Outcome done(const std::optional<std::string>& failure) {
  return failure ? bridge::Outcome::failure(*failure) : bridge::Outcome::success();
}

}  // namespace

bridge::Outcome list_drafts_command(const bridge::Args&) {
  return with_store([](DraftStore& store) {
    Listing listing;
    if (auto failure = store.list(listing)) return bridge::Outcome::failure(*failure);
    nlohmann::ordered_json drafts = nlohmann::ordered_json::array();
    for (auto& draft : listing.drafts) {
      nlohmann::ordered_json entry = nlohmann::ordered_json::object();
      entry["id"] = draft.id;
      entry["savedAt"] = draft.saved_at;
      entry["draft"] = std::move(draft.value);
      drafts.push_back(std::move(entry));
    }
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["drafts"] = std::move(drafts);
    result["skipped"] = listing.skipped;
    return bridge::Outcome::success(std::move(result));
  });
}

bridge::Outcome save_draft_command(const bridge::Args& args) {
  return with_store([&](DraftStore& store) { return done(store.save(args[0], args[1])); });
}

bridge::Outcome delete_draft_command(const bridge::Args& args) {
  return with_store([&](DraftStore& store) { return done(store.remove(args[0])); });
}

bridge::Outcome clear_drafts_command(const bridge::Args&) {
  return with_store([](DraftStore& store) { return done(store.clear()); });
}

}  // namespace plumeta::drafts
