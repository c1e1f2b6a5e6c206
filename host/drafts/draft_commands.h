#pragma once
// The drafts commands as the bridge calls them.

#include "bridge/command.h"

namespace plumeta::drafts {

// `list_drafts`(): {"drafts": [{"id", "savedAt", "draft": object}...],
// "skipped": number of damaged drafts left out}.
bridge::Outcome list_drafts_command(bridge::Context& context, const bridge::Args& args);
// `save_draft`(id, draft): draft is the text of a JSON object. null.
bridge::Outcome save_draft_command(bridge::Context& context, const bridge::Args& args);
// `delete_draft`(id): null, also when there is no such draft.
bridge::Outcome delete_draft_command(bridge::Context& context, const bridge::Args& args);
// `clear_drafts`(): removes every draft of this program. null.
bridge::Outcome clear_drafts_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::drafts
