/*
 * Starts orvanta-drive as a child and exchanges JSON messages with it, one to a line, through its
 * input and output. Requests get rising ids, but a reply is known just by its lack of an `event`
 * key, so replies have to be read in step with the requests. Events met on the way go to the
 * recorder.
 */
#include "support/driver.h"

#include "base/text.h"
#include "platform/folders.h"

namespace orvanta::test {
namespace {

CommandLine driver_command(std::vector<std::string> words) {
  // The driver goes last: {"env", "A=1"} runs `env` with `A=1` and the driver's path as arguments,
  // while an empty launcher leaves the driver itself as the program.
  words.push_back(executable_path().parent_path() / "orvanta-drive");
  return {.program = words.front(), .args = {words.begin() + 1, words.end()}};
}

}  // namespace

Driver::Driver(std::vector<std::string> launcher)
    : child_(driver_command(std::move(launcher)), {.in = Stream::pipe(), .out = Stream::pipe()}) {}

void Driver::send_line(std::string_view line) {
  child_.in.write_all(line);
  child_.in.write_all("\n");
}

void Driver::send(std::string_view command, Args args) {
  send_line(Json::object({{"id", next_id_++}, {"cmd", command}, {"args", Json::object(std::move(args))}}).dump());
}

Json Driver::next_reply() {
  char block[64 * 1024];
  while (true) {
    while (const auto line = lines_.next_line()) {
      Json message = Json::parse(*line);
      if (!message.contains("event")) return message;
      events_.record(message["event"].text(), message["payload"]);
    }
    const std::string_view piece = child_.out.read_some(block);
    if (piece.empty()) fail("the driver's output ended");
    lines_.append(piece);
  }
}

Json Driver::call(std::string_view command, Args args) {
  send(command, std::move(args));
  Json reply = next_reply();
  if (reply.contains("error")) throw Error(reply["error"].text());
  return std::move(reply.slot("ok"));
}

double Driver::peak_megabytes() const {
  const std::string status = read_bytes(fmt::format("/proc/{}/status", child_.pid()));
  // The kernel gives this peak in kB, so "VmHWM: 51200 kB" yields 51.2.
  const auto words = split_whitespace(split_once(status, "VmHWM:").value().second);
  return parse_number<double>(words.at(0)).value() / 1000;
}

ExitStatus Driver::finish() {
  // The end of input comes first, then the remaining output is drained, so that the driver cannot
  // block on a full pipe while it is waited for.
  child_.in.close();
  while (if_possible([this] { next_reply(); })) continue;
  return child_.wait();
}

}  // namespace orvanta::test
