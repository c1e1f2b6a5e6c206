// The host's commands: name, declared argument keys in reading order, handler.
// To add a command, add its line here (the handler answers a bridge::Outcome).

#include "app/commands.h"

#include "drafts/draft_commands.h"
#include "drafts/file_version.h"
#include "drafts/tree_watch.h"
#include "drafts/watch.h"
#include "files/file_commands.h"
#include "files/entries.h"
#include "files/file_ops.h"
#include "files/images.h"
#include "office/office.h"
#include "workspace/search.h"
#include "workspace/store.h"
#include "workspace/tree.h"

namespace plumeta::app {

// Each entry pairs a command name, its argument keys and its handler, and bridge::handle_command
// looks up requests in this list. The table is built once, on the first call, as a function-local
// static.
const std::vector<bridge::Command>& command_table() {
  static const std::vector<bridge::Command> table = {
      {"read_file", {"path"}, files::read_file_command},
      {"write_file", {"path", "contents"}, files::write_file_command},
      {"read_file_as", {"path", "encoding"}, files::read_file_as_command},
      {"write_file_as", {"path", "contents", "encoding"}, files::write_file_as_command},
      {"list_tree", {"root"}, workspace::list_tree_command},
      {"get_workspace", {}, workspace::get_workspace_command},
      {"set_workspace", {"root"}, workspace::set_workspace_command},
      {"get_recents", {}, workspace::get_recents_command},
      {"push_recent", {"path"}, workspace::push_recent_command},
      {"convert_to_office", {"html", "format", "target"}, office::convert_to_office_command},
      {"list_drafts", {}, drafts::list_drafts_command},
      {"save_draft", {"id", "draft"}, drafts::save_draft_command},
      {"delete_draft", {"id"}, drafts::delete_draft_command},
      {"clear_drafts", {}, drafts::clear_drafts_command},
      {"file_version", {"path"}, drafts::file_version_command},
      {"check_file", {"path", "version"}, drafts::check_file_command},
      {"watch_file", {"path"}, drafts::watch_file_command},
      {"unwatch_file", {"path"}, drafts::unwatch_file_command},
      {"create_file", {"root", "folder", "name"}, files::create_file_command},
      {"create_folder", {"root", "folder", "name"}, files::create_folder_command},
      {"rename_entry", {"root", "path", "name"}, files::rename_entry_command},
      {"move_entry", {"root", "path", "folder"}, files::move_entry_command},
      {"duplicate_entry", {"root", "path"}, files::duplicate_entry_command},
      {"trash_entry", {"root", "path"}, files::trash_entry_command},
      {"move_recents", {"from", "to"}, workspace::move_recents_command},
      {"list_folder", {"root", "folder"}, workspace::list_folder_command},
      {"list_subtree", {"root", "folder"}, workspace::list_subtree_command},
      {"watch_root", {"root"}, drafts::watch_root_command},
      {"unwatch_root", {}, drafts::unwatch_root_command},
      {"image_info", {"path"}, files::image_info_command},
      {"save_image", {"folder", "name", "data"}, files::save_image_command},
      {"search_workspace", {"id", "root", "query"}, workspace::search_workspace_command},
      {"cancel_search", {}, workspace::cancel_search_command},
  };
  // The reference points at that static, so it stays valid for the rest of the program.
  return table;
}

// There is one shared context, created on first use with the system file operations. Every call of
// the two-argument run_command goes through it, so those commands share whatever state it holds.
bridge::Context& program_context() {
  // The lambda runs once, at the static's first initialisation, to fill in file_ops before anyone
  // can see the context.
  static bridge::Context context = [] {
    bridge::Context made;
    made.file_ops = &files::system_file_ops();
    return made;
  }();
  return context;
}

// This form lets a caller supply its own context, for example with other file operations, while
// still using the same command table.
bridge::Reply run_command(bridge::Context& context, std::string_view name, const nlohmann::json& args) {
  return bridge::handle_command(command_table(), context, name, args);
}

// This is the convenience form the benchmarks call: each call runs against the shared program
// context.
bridge::Reply run_command(std::string_view name, const nlohmann::json& args) {
  return run_command(program_context(), name, args);
}

}  // namespace plumeta::app
