// The commands whose code needs ICU, which is not packaged for MinGW:
// in this build they answer that they are not available.
#include "office/office.h"
#include "workspace/tree.h"

namespace plumeta {

bridge::Outcome workspace::list_tree_command(bridge::Context&, const bridge::Args&) {
  return bridge::Outcome::failure("list_tree no está disponible en esta compilación");
}

bridge::Outcome workspace::list_folder_command(bridge::Context&, const bridge::Args&) {
  return bridge::Outcome::failure("list_folder no está disponible en esta compilación");
}

bridge::Outcome workspace::list_subtree_command(bridge::Context&, const bridge::Args&) {
  return bridge::Outcome::failure("list_subtree no está disponible en esta compilación");
}

bridge::Outcome office::convert_to_office_command(bridge::Context&, const bridge::Args&) {
  return bridge::Outcome::failure("convert_to_office no está disponible en esta compilación");
}

}  // namespace plumeta
