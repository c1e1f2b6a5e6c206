/*
 * Adapts the drafts commands to the DraftStore kept in the bridge Context. Each command opens the
 * store lazily through with_store and calls one store method, passing arguments by position. It
 * then turns the store's optional failure message into an Outcome. The listing command also
 * reshapes the store's Listing into the JSON object the page reads.
 */
#include "drafts/draft_commands.h"

#include "drafts/draft_store.h"
#include "files/file_ops.h"

namespace plumeta::drafts {
namespace {

// The context's store, opened on first use.
template <typename Run>
bridge::Outcome with_store(bridge::Context& context, Run run) {
  // The store is built once per context and reused by later commands. If drafts_root fails,
  // context.drafts stays empty, so the next command tries again.
  if (!context.drafts) {
    std::string error;
    std::string root = context.drafts_root;
    if (root.empty()) {
      auto resolved = drafts_root(&error);
      if (!resolved) return bridge::Outcome::failure(error);
      root = std::move(*resolved);
    }
    // Construction only records the root; folders are created by the store's own open() on its
    // first operation.
    context.drafts = std::make_shared<DraftStore>(std::move(root));
  }
  return run(*context.drafts);
}

files::FileOps& ops_of(bridge::Context& context) {
  // Without injected operations, saves go through the system's file operations.
  return context.file_ops != nullptr ? *context.file_ops : files::system_file_ops();
}

bridge::Outcome done(const std::optional<std::string>& failure) {
  // Success carries a null value, which the page receives as JSON null.
  return failure ? bridge::Outcome::failure(*failure) : bridge::Outcome::success();
}

}  // namespace

bridge::Outcome list_drafts_command(bridge::Context& context, const bridge::Args&) {
  return with_store(context, [](DraftStore& store) {
    Listing listing;
    if (auto failure = store.list(listing)) return bridge::Outcome::failure(*failure);
    // An explicit array so that an empty listing is sent as [] rather than null.
    nlohmann::ordered_json drafts = nlohmann::ordered_json::array();
    for (auto& draft : listing.drafts) {
      nlohmann::ordered_json entry = nlohmann::ordered_json::object();
      entry["id"] = draft.id;
      entry["savedAt"] = draft.saved_at;
      // Moves the parsed draft out of the local listing, which is discarded after this lambda
      // returns.
      entry["draft"] = std::move(draft.value);
      drafts.push_back(std::move(entry));
    }
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["drafts"] = std::move(drafts);
    result["skipped"] = listing.skipped;
    return bridge::Outcome::success(std::move(result));
  });
}

bridge::Outcome save_draft_command(bridge::Context& context, const bridge::Args& args) {
  // args[0] is the id and args[1] the draft text, which assumes the command table declares the
  // keys in that order.
  return with_store(context, [&](DraftStore& store) { return done(store.save(args[0], args[1], ops_of(context))); });
}

bridge::Outcome delete_draft_command(bridge::Context& context, const bridge::Args& args) {
  return with_store(context, [&](DraftStore& store) { return done(store.remove(args[0])); });
}

bridge::Outcome clear_drafts_command(bridge::Context& context, const bridge::Args&) {
  return with_store(context, [](DraftStore& store) { return done(store.clear()); });
}

}  // namespace plumeta::drafts
