#pragma once
// The explorer's file operations inside the workspace root: create a file or
// a folder, rename, move, duplicate, and move to the system's trash.
//
// Every operation takes the root as its first argument and refuses, changing
// nothing, whatever would reach outside it, replace an existing entry or use
// a name that is not a single plain name. Failures read
// "no se pudo {verb} {path}: {reason}", {reason} being one of the fixed texts
// below or the system's description of the failure. Paths in answers are the
// paths the page sent, with the new name joined by "/", as the tree listing
// joins them. Nothing is ever deleted: a file leaves only for the trash.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/command.h"

namespace plumeta::files {

// The system's trash, provided by the platform layer.
class Trash {
 public:
  virtual ~Trash() = default;
  // nullopt once the entry at `path` (a link itself, never its target) is in
  // the trash; otherwise the system's description of the failure.
  virtual std::optional<std::string> trash(const std::string& path) = 0;
};

// Fixed reasons.
inline constexpr std::string_view kEmptyName = "el nombre está vacío";
inline constexpr std::string_view kSeparatorInName = "el nombre no puede llevar «/» ni «\\»";
inline constexpr std::string_view kNulInName = "el nombre no puede llevar el carácter nulo";
inline constexpr std::string_view kDotName = "el nombre no puede ser «.» ni «..»";
inline constexpr std::string_view kNameTaken = "ya hay un archivo o una carpeta con ese nombre";
inline constexpr std::string_view kOutsideRoot = "está fuera de la carpeta raíz";
inline constexpr std::string_view kIsRoot = "es la carpeta raíz";
inline constexpr std::string_view kNoRoot = "la carpeta raíz no existe";
inline constexpr std::string_view kIntoItself = "una carpeta no se puede mover dentro de sí misma";
inline constexpr std::string_view kFolderAcrossDisks = "una carpeta no se puede mover a otro disco";
inline constexpr std::string_view kNotAFolder = "el destino no es una carpeta";
inline constexpr std::string_view kOnlyFiles = "solo se pueden duplicar archivos";
inline constexpr std::string_view kNoTrash = "este sistema no tiene papelera";
inline constexpr std::string_view kNotWritable = "no hay permiso para escribir en la carpeta";

// nullopt when `name` can be the name of a new entry, else the reason.
std::optional<std::string_view> name_refusal(std::string_view name);

// The name "{stem} copia{ext}", or "{stem} copia {n}{ext}" for n >= 2.
std::string copy_name(std::string_view name, int n);

// create_file(root, folder, name) and create_folder(root, folder, name): the
// new entry's path. A file is created empty.
bridge::Outcome create_file_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome create_folder_command(bridge::Context& context, const bridge::Args& args);
// rename_entry(root, path, name): the new path (the same path when the name
// does not change).
bridge::Outcome rename_entry_command(bridge::Context& context, const bridge::Args& args);
// move_entry(root, path, folder): the new path (the same path when `folder`
// already holds it). A file moved to another disk is copied, then removed.
bridge::Outcome move_entry_command(bridge::Context& context, const bridge::Args& args);
// duplicate_entry(root, path): the copy's path, beside the file.
bridge::Outcome duplicate_entry_command(bridge::Context& context, const bridge::Args& args);
// trash_entry(root, path): null, once the entry is in the trash.
bridge::Outcome trash_entry_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::files
