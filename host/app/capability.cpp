/*
 * Decides which names the page may call. A name without a colon is a host command and always
 * passes. A name with a colon is a service operation and passes only if it is in a fixed list,
 * which the test build extends with test-only entries.
 */
#include "app/capability.h"

#include <algorithm>
#include <array>

namespace plumeta::app {
namespace {

constexpr std::array kAllowed = {
    std::string_view{"dialog:open"},
    std::string_view{"dialog:save"},
    std::string_view{"dialog:message"},
    std::string_view{"opener:open_url"},
    std::string_view{"opener:open_path"},
    std::string_view{"opener:reveal_item"},
    std::string_view{"path:temp_dir"},
    std::string_view{"path:join"},
    std::string_view{"event:listen"},
    std::string_view{"event:unlisten"},
    std::string_view{"launch:take_paths"},
    std::string_view{"window:close_answer"},
    std::string_view{"spelling:set"},
#ifdef PLUMETA_TEST_BUILD
    std::string_view{"test:opener_log"},
    std::string_view{"test:dialog_script"},
    std::string_view{"test:dialog_log"},
    std::string_view{"test:emit"},
#endif
};

}  // namespace

bool is_service_operation(std::string_view name) {
  // A colon anywhere counts: "read_file" is false, "dialog:open" true, ":" true.
  return name.find(':') != std::string_view::npos;
}

std::span<const std::string_view> allowed_service_operations() { return kAllowed; }

std::optional<std::string> acl_refusal(std::string_view name) {
  if (!is_service_operation(name)) return std::nullopt;
  if (std::find(kAllowed.begin(), kAllowed.end(), name) != kAllowed.end()) return std::nullopt;
  // For example, "dialog:delete" gives "Command dialog:delete not allowed by ACL".
  return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace plumeta::app
