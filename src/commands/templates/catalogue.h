// The built-in list of writing templates, resources/templates/catalogue.json, which the front end shows too. An entry's
// package is carried in the executable, or downloaded, or only to be had from the publisher's page.
#pragma once

#include "base/embedded.h"
#include "base/record.h"

namespace orvanta {

/// The carried packages, by file name.
EmbeddedFiles template_assets();

}  // namespace orvanta

namespace orvanta::templates {

/// The part of an entry that the core acts on.
struct CatalogEntry {
  std::string id;
  std::string format;
  std::optional<std::string> download;
  std::optional<std::string> bundled_asset;
  std::optional<std::string> main_file;
};
ORVANTA_RECORD(CatalogEntry, camel_case, id, format, download, bundled_asset, main_file)

std::vector<CatalogEntry> load_template_catalogue();

/// Fails when no LaTeX entry has exactly that id.
CatalogEntry find_latex_template(std::string_view id);

}  // namespace orvanta::templates
