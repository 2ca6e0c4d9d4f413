/*
 * Routes a request by name to its command and turns the outcome into a `Reply`. `dispatch` runs a
 * synchronous entry at once and spawns a task for the others; `Entry::run` wraps the payload in an
 * `ArgumentReader`, calls the bound function and maps exceptions to error replies. The tasks refer
 * to the table's entries and to the app, so both must outlive them.
 */
#include "shell/command_table.h"

#include <system_error>

#include "base/text.h"

namespace orvanta {
namespace {

// The text of an exception can hold any bytes, such as those of a file name.
Reply error_reply(std::string_view text) { return {Reply::Kind::error, to_valid_utf8(text)}; }

}  // namespace

ArgumentReader::ArgumentReader(std::string_view command, const std::vector<std::string_view>& keys, Payload payload)
    : command_(command), keys_(keys), payload_(std::move(payload)) {}

Json& ArgumentReader::value_at(std::string_view key, bool optional) {
  if (std::holds_alternative<RawBytes>(payload_)) {
    fail("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key);
  }
  if (const auto* unparsed = std::get_if<JsonText>(&payload_)) {
    // Replaces the text by its parsed form, so later keys do not parse again. Blank text never
    // reaches the parser.
    payload_ = is_blank(unparsed->text) ? Json() : Json::parse(unparsed->text, {.pack_bytes = true});
  }
  Json& arguments = std::get<Json>(payload_);
  if (Json* value = arguments.find(key)) return *value;
  if (!optional) fail("command {} missing required key {}", command_, key);
  // Reset on each use, because the caller may have moved the value out the last time.
  absent_ = Json();
  return absent_;
}

CommandTable::Entry& CommandTable::Entry::synchronous() {
  synchronous_ = true;
  return *this;
}

// Only a view is kept, so `prefix` must live as long as the table, as a literal does.
CommandTable::Entry& CommandTable::Entry::on_task_failure(std::string_view prefix) {
  failure_prefix_ = prefix;
  return *this;
}

Reply CommandTable::Entry::run(App& app, std::string_view name, Payload payload) const {
  try {
    ArgumentReader arguments(name, keys_, std::move(payload));
    return call_(app, arguments);
  } catch (const Error& error) {
    return error_reply(error.what());
  } catch (const std::exception& error) {
    warn("command {} failed unexpectedly: {}", name, error.what());
    if (failure_prefix_.empty()) return error_reply("background task failed");
    // With the prefix "Save failed: ", an exception "disk full" reaches the page as "Save failed:
    // disk full". Without a prefix its text goes to the warning only.
    return error_reply(fmt::format("{}{}", failure_prefix_, error.what()));
  }
}

void CommandTable::dispatch(App& app, std::string_view name, Payload payload,
                            std::function<void(Reply)> respond) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) return respond(error_reply(fmt::format("Command {} not found", name)));
  if (found->second.synchronous_) return respond(found->second.run(app, name, std::move(payload)));
  try {
    // The task takes the name from the table, since the caller's view may be gone when it runs.
    // `respond` is copied, not moved, because the handler below needs it if no thread can start.
    app.spawn([&app, found, payload = std::move(payload), respond]() mutable {
      respond(found->second.run(app, found->first, std::move(payload)));
    });
  } catch (const std::system_error& no_thread) {
    respond(error_reply(os_error_text(no_thread.code().value())));
  }
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

Json CommandTable::describe() const {
  std::vector<Json::Member> commands;
  for (const auto& [name, entry] : entries_) commands.emplace_back(name, entry.describe_(entry.keys_));
  return Json::object(std::move(commands));
}

CommandTable::Entry& CommandTable::insert(std::string name, Call call, Describe describe,
                                          std::vector<std::string_view> keys) {
  // On a duplicate, `try_emplace` leaves the first binding as it was. A map's entries do not move,
  // so the returned reference survives later insertions.
  const auto [position, is_new] = entries_.try_emplace(std::move(name));
  if (!is_new) throw std::logic_error(fmt::format("command {} is bound twice", position->first));
  position->second.call_ = std::move(call);
  position->second.describe_ = describe;
  position->second.keys_ = std::move(keys);
  return position->second;
}

}  // namespace orvanta
