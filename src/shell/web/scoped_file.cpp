/*
 * Answers a request for a file on disk, whole or in ranges. The scope first turns the requested
 * path into a resolved one, `OpenFile` opens that, the first bytes settle the content type, and
 * the Range header picks the form of the answer. The helpers report trouble by throwing, and
 * `serve_scoped_file` alone turns that into a status.
 */
#include "shell/web/scoped_file.h"

#include <unistd.h>

#include "base/crypto.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "base/url.h"

namespace orvanta {
namespace {

constexpr size_t kSniffedBytes = 8192;
// Caps each range by itself, not their sum. "bytes=0-" on a larger file gets the first 1,024,000
// bytes, and content-range tells the client where to go on.
constexpr uint64_t kMaxRangeBytes = 1'024'000;

/// Empty when it lies past the end of the file.
struct ByteRange {
  uint64_t start = 0;
  uint64_t size = 0;
};

// Keeps one descriptor for the whole answer, so the length and all reads concern the same file
// even if its path is replaced meanwhile. `read` is const but moves the descriptor's offset, so
// two threads must not share an object.
class OpenFile {
 public:
  explicit OpenFile(const Path& path) : file_(open_regular_file(path)), length_(lseek(file_.get(), 0, SEEK_END)) {}

  uint64_t length() const { return length_; }

  std::string read(ByteRange range) const {
    std::string bytes(range.size, '\0');
    if (lseek(file_.get(), static_cast<off_t>(range.start), SEEK_SET) < 0) throw OsError();
    for (std::span<char> rest = bytes; !rest.empty();) {
      const size_t count = file_.read_some(rest).size();
      // A read may return less than was asked, hence the loop, but zero bytes mean the end of the
      // file. Without this check the loop would never finish.
      if (count == 0) fail("the file shrank while it was read");
      rest = rest.subspan(count);
    }
    return bytes;
  }

  // The last position is inclusive: start 5 and size 5 of 100 bytes give "bytes 5-9/100". The size
  // must not be zero, or the subtraction wraps.
  std::string content_range(ByteRange range) const {
    return fmt::format("bytes {}-{}/{}", range.start, range.start + range.size - 1, length_);
  }

 private:
  // Must stay declared before `length_`, whose initialiser seeks on it.
  Descriptor file_;
  uint64_t length_;
};

/// "5-9", "5-" or "-4".
std::optional<ByteRange> parse_range(std::string_view text, uint64_t length) {
  const auto ends = split_once(text, "-");
  if (!ends) return std::nullopt;
  const auto first = parse_number<uint64_t>(ends->first);
  const auto last = parse_number<uint64_t>(ends->second);
  // A suffix counts from the end: "-4" of 10 bytes is start 6, size 4, and "-400" is the whole
  // file.
  if (ends->first.empty() && last) return ByteRange{length - std::min(*last, length), std::min(*last, length)};
  // Refuses "9-5" and "5-x". A missing last position is fine only when nothing follows the dash.
  if (!first || (last ? *last < *first : !ends->second.empty())) return std::nullopt;
  if (*first >= length) return ByteRange{};
  // For 10 bytes, "5-" and "5-99" both end at position 9, which gives size 5.
  return ByteRange{*first, std::min(last.value_or(length), length - 1) - *first + 1};
}

/// None when the header is malformed.
std::vector<ByteRange> satisfiable_ranges(std::string_view header, uint64_t length) {
  std::vector<ByteRange> ranges;
  for (std::string_view text : split(strip_prefix(header, "bytes=").value_or(""), ",")) {
    const auto range = parse_range(trim(text), length);
    // One malformed range discards the others too, and the empty list leads to status 416. A range
    // past the end is merely left out.
    if (!range) return {};
    if (range->size > 0) ranges.push_back({range->start, std::min(range->size, kMaxRangeBytes)});
  }
  return ranges;
}

void fill_multipart(WebResponse& response, const OpenFile& file, const std::vector<ByteRange>& ranges) {
  const std::string boundary = hex_encode(random_bytes(16));
  for (ByteRange range : ranges) {
    response.body += fmt::format("\r\n--{}\r\ncontent-type: {}\r\ncontent-range: {}\r\n\r\n{}", boundary,
                                 response.content_type, file.content_range(range), file.read(range));
  }
  response.body += fmt::format("\r\n--{}--", boundary);
  // Replaced only after the loop, because each part's header still needs the file's own type.
  response.content_type = "multipart/byteranges; boundary=" + boundary;
}

WebResponse answer_ranges(const OpenFile& file, std::string content_type, std::string_view header) {
  // Exposing content-range lets scripts of another origin read it from the answer.
  WebResponse response{.status = 206,
                       .content_type = std::move(content_type),
                       .headers = {{"accept-ranges", "bytes"}, {"access-control-expose-headers", "content-range"}}};
  const auto ranges = satisfiable_ranges(header, file.length());
  if (ranges.empty()) {
    response.status = 416;
    response.headers["content-range"] = fmt::format("bytes */{}", file.length());
  } else if (ranges.size() == 1) {
    response.headers["content-range"] = file.content_range(ranges[0]);
    response.body = file.read(ranges[0]);
  } else {
    fill_multipart(response, file, ranges);
  }
  return response;
}

WebResponse answer(const OpenFile& file, const Path& name, const std::optional<std::string>& range) {
  std::string head = file.read({0, std::min<uint64_t>(file.length(), kSniffedBytes)});
  std::string content_type = content_type_of(head, name.native());
  if (range) return answer_ranges(file, std::move(content_type), *range);
  // A file of up to 8192 bytes is already complete in `head`, so it isn't read twice.
  return {.content_type = std::move(content_type),
          .body = head.size() == file.length() ? std::move(head) : file.read({0, file.length()})};
}

}  // namespace

WebResponse serve_scoped_file(const PathScope& scope, const WebRequest& request) {
  // The file's path arrives as one escaped component, and decoding "%2Fhome%2Fa.pdf" restores the
  // leading slash. Without it the path is relative, and the scope refuses it.
  const Path requested = percent_decode(request_path(request.url));
  const auto path = scope.resolve(requested);
  if (!path) return {.status = 403};
  try {
    // Opens the resolved path, the one that the scope judged, but takes the extension from the
    // name that was requested, which a link may change.
    return answer(OpenFile(*path), requested, request.range);
  } catch (const std::exception& error) {
    const auto* refusal = dynamic_cast<const OsError*>(&error);
    if (refusal && refusal->is_not_found()) return {.status = 404};
    if (refusal && (refusal->code() == EACCES || refusal->code() == EPERM)) return {.status = 403};
    return {.status = 500, .body = error.what()};
  }
}

}  // namespace orvanta
