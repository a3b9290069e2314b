#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace standin {

/// Spoils a well-formed answer of `endpoint` with values of the wrong type, as a careless
/// service would send them. `field` picks one spoiling ("score": a time "abc"; "uids": "uids"
/// null; "contest": a stage element without "contest"; the other endpoints have their own
/// names); "" applies all that fit the endpoint. Returns false when none applies.
bool spoilWithWrongTypes(const std::string& endpoint, nlohmann::json& answer,
                         const std::string& field);

}  // namespace standin
