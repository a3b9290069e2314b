#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin {

/// A ZIP archive (entries stored, not compressed) holding `files` as (name, content) pairs.
std::string makeZipArchive(const std::vector<std::pair<std::string, std::string>>& files);

/// The update archive the update configuration points at, for `version`.
std::string makeUpdateArchive(const std::string& version);

}  // namespace standin
