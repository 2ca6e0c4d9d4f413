/*
 * Parses the catalogue resource on each call and finds LaTeX entries in it by id, returning copies
 * that callers may keep or change freely.
 */
#include "commands/templates/catalogue.h"

#include "shell/resources.h"

namespace orvanta::templates {

std::vector<CatalogEntry> load_template_catalogue() {
  return parse_stored<std::vector<CatalogEntry>>(resource("templates/catalogue.json"));
}

CatalogEntry find_latex_template(std::string_view id) {
  for (const CatalogEntry& entry : load_template_catalogue()) {
    if (entry.id == id && entry.format == "latex") return entry;
  }
  fail("LaTeX 模板不存在");
}

}  // namespace orvanta::templates
