// The account service, at the gateway's origin. Signing in makes its session token the key of every model call.
#pragma once

#include "commands/llm/settings/form.h"
#include "commands/llm/state.h"

namespace orvanta::llm {

struct ZelmarUserSummary {
  int64_t id = 0;
  std::string username;
  std::string display_name;
  std::string email;
  int64_t quota = 0;
  int64_t used_quota = 0;
  double balance_usd = 0;
  double used_usd = 0;
};
ORVANTA_RECORD(ZelmarUserSummary, snake_case, id, username, display_name, (email, or_default), (quota, or_default),
               (used_quota, or_default), (balance_usd, or_default), (used_usd, or_default))

struct ZelmarModelItem {
  std::string id;
  std::string label;
  std::string brand;
  std::string tag;
  std::string kind = "text";
  bool is_default = false;
};
ORVANTA_RECORD(ZelmarModelItem, snake_case, id, label, brand, tag, (kind, or_default), (is_default, or_default))

struct ZelmarCatalog {
  std::string default_fast_model;
  std::string default_pro_model;
  std::vector<ZelmarModelItem> models;
};
ORVANTA_RECORD(ZelmarCatalog, snake_case, default_fast_model, default_pro_model, models)

struct ZelmarProfile {
  ZelmarUserSummary user;
  ZelmarCatalog catalog;
};
ORVANTA_RECORD(ZelmarProfile, snake_case, user, catalog)

struct ZelmarLogin : ZelmarProfile {
  LlmConfigView config;
};
ORVANTA_RECORD(ZelmarLogin, snake_case, user, catalog, config)

/// Models that the catalogue does not offer are replaced by its defaults.
ZelmarLogin zelmar_auth_login(LlmStreamState& state, const std::string& username, const std::string& password);
/// Signs out here whatever the service answers.
LlmConfigView zelmar_auth_logout(LlmStreamState& state);
/// Refreshes the saved account names; never signs out.
ZelmarProfile zelmar_auth_profile(LlmStreamState& state);
/// A gateway on this machine that has no catalogue offers the models it lists.
ZelmarCatalog zelmar_get_catalog(LlmStreamState& state);

}  // namespace orvanta::llm
