#pragma once
// What the window "main" may call. Host commands (snake_case names) are all
// allowed; platform service operations are named "{service}:{operation}" and
// only those listed here may be called from the page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plumeta::app {

// True for a platform service operation name ("dialog:open"), false for a
// host command name ("read_file").
bool is_service_operation(std::string_view name);

// The service operations the window may call, in the test build including
// the test-only operations.
std::span<const std::string_view> allowed_service_operations();

// nullopt when the window may call `name`, otherwise the refusal message
// "Command {name} not allowed by ACL".
std::optional<std::string> acl_refusal(std::string_view name);

}  // namespace plumeta::app
