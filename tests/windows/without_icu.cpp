// The code that needs ICU, which is not packaged for MinGW: in this build
// those commands answer that they are not available, and the workspace
// search folds ASCII letters only.
#include "office/office.h"
#include "workspace/search.h"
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

// Without ICU the workspace search folds ASCII letters only.
std::string workspace::fold_text(std::string_view text, std::vector<std::uint32_t>* offsets) {
  std::string out(text);
  if (offsets != nullptr) offsets->clear();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    if (offsets != nullptr) offsets->push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

std::string_view workspace::fold_into(std::string_view text, std::string& out) {
  out = fold_text(text);
  return out;
}

}  // namespace plumeta
