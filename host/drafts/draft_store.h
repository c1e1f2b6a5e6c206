#pragma once
// Drafts: the text of every unsaved document, kept on disk so that a crash,
// a killed process or a power cut loses nothing typed.
//
// Layout: {state dir}/dev.plumeta.studio/drafts/ (0700) holds one folder per
// running program, "{pid}-{nanos}" (0700), locked with flock on its ".lock"
// file for as long as the program runs. Each draft is one file "{id}.draft"
// (0600) in that folder, replaced atomically on every save. A folder whose
// lock nobody holds belongs to a program that ended without discarding its
// drafts: the next listing adopts its drafts into the listing program's own
// folder and removes it.
//
// A draft file is a header line "plumeta-draft 1 {length} {hash}\n" followed
// by {length} bytes of JSON (an object); {hash} is the FNV-1a 64-bit hash of
// those bytes in 16 lower-case hex digits. A file whose header, length, hash
// or JSON does not hold is skipped by the listing and left where it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/file_ops.h"
#include "os/os.h"

namespace plumeta::drafts {

// FNV-1a, 64 bits.
std::uint64_t fnv1a64(std::string_view bytes);

// The drafts folder: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state (the password database when HOME is unset), then
// "dev.plumeta.studio/drafts". nullopt with `error` set when there is no home.
std::optional<std::string> drafts_root(std::string* error);

// Draft identifiers are chosen by the UI: 1 to 64 of [A-Za-z0-9_-]. Nothing
// else is accepted, so an identifier can never name a path outside the folder.
bool valid_draft_id(std::string_view id);

// The bytes of a draft file holding `payload`.
std::string encode_draft(std::string_view payload);
// The payload of a draft file, or nullopt when it is damaged or cut short.
std::optional<std::string> decode_draft(std::string_view bytes);

struct Draft {
  std::string id;
  std::uint64_t saved_at = 0;  // milliseconds since 1970, the file's change time
  nlohmann::ordered_json value;  // the stored object
};

struct Listing {
  std::vector<Draft> drafts;  // ordered by saved_at, then id
  std::size_t skipped = 0;    // damaged or truncated drafts left out
};

class DraftStore {
 public:
  // `root` is the drafts folder (drafts_root() in the program).
  explicit DraftStore(std::string root);
  ~DraftStore();
  DraftStore(const DraftStore&) = delete;
  DraftStore& operator=(const DraftStore&) = delete;

  // Each operation answers std::nullopt on success or the failure message.
  // The first one creates and locks this program's folder.

  // Stores `json` (text of a JSON object) under `id`, replacing the old draft
  // through `ops` (the seam for faults in tests).
  std::optional<std::string> save(std::string_view id, std::string_view json,
                                  files::FileOps& ops = files::system_file_ops());
  // Removes the draft `id`; a draft that does not exist is not an error.
  std::optional<std::string> remove(std::string_view id);
  // Removes every draft of this program, damaged ones included.
  std::optional<std::string> clear();
  // Adopts the drafts of ended programs, then lists this program's drafts.
  std::optional<std::string> list(Listing& out);

  // This program's folder; empty before the first operation.
  const std::string& session_dir() const { return session_; }

 private:
  std::optional<std::string> open();
  void adopt(const std::string& dir);

  std::string root_;
  std::string session_;
  os::File lock_fd_ = os::kNoFile;
};

}  // namespace plumeta::drafts
