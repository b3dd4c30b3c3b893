#include "equipment/field_names.h"

#include <algorithm>
#include <charconv>

#include "equipment/shown_values.h"
#include "text/ascii_case.h"
#include "text/edit_distance.h"

namespace kest {
namespace {

/// One name that can be suggested, as a key, and the candidate it stands for.
struct Key {
  std::string key;
  std::size_t owner;
};

/// The owners of the keys closest to `written`, nearest first, at most three, each once.
std::vector<std::size_t> NearestOwners(std::string_view written, const std::vector<Key>& keys) {
  std::string wanted = FieldNameKey(written);
  std::size_t longest = 0;
  for (const Key& key : keys) longest = std::max(longest, key.key.size());
  // Characters beyond the longest name only add to every distance alike; cut, a long
  // argument costs no more than a short one.
  if (wanted.size() > longest + 1) wanted.resize(longest + 1);
  std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, owner
  for (const Key& key : keys) {
    const std::size_t distance = EditDistance<char>(wanted, key.key);
    // A slip in every third letter at the most: beyond that a suggestion is a guess.
    if (distance * 3 > std::max<std::size_t>(key.key.size(), 3)) continue;
    const auto same = std::find_if(near.begin(), near.end(), [&](const auto& n) { return n.second == key.owner; });
    if (same == near.end()) {
      near.emplace_back(distance, key.owner);
    } else {
      same->first = std::min(same->first, distance);
    }
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> owners;
  for (std::size_t i = 0; i < near.size() && i < 3; ++i) owners.push_back(near[i].second);
  return owners;
}

std::string_view WithoutQuotes(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

/// How a suggested field is written: its column name, and its label where that is
/// spelt otherwise.
std::string SuggestedField(const FieldName& field) {
  std::string text(field.name);
  if (!field.label.empty() && FieldNameKey(field.label) != FieldNameKey(field.name)) {
    text += " (\"" + std::string(field.label) + "\")";
  }
  return text;
}

}  // namespace

std::string FieldNameKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c != ' ' && c != '_') key += UpperAscii(c);
  }
  return key;
}

FieldLookup FindField(std::string_view written) {
  const std::string wanted = FieldNameKey(WithoutQuotes(written));
  if (wanted.empty()) return {.problem = "no field name"};
  std::vector<Key> keys;
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    const FieldName& field = kFieldNames[i];
    keys.push_back({.key = FieldNameKey(field.name), .owner = i});
    if (!field.label.empty()) keys.push_back({.key = FieldNameKey(field.label), .owner = i});
  }
  for (const Key& key : keys) {
    if (key.key == wanted) return {.field = &kFieldNames[key.owner]};
  }
  std::string problem = "unknown field \"" + std::string(WithoutQuotes(written)) + '"';
  const std::vector<std::size_t> near = NearestOwners(wanted, keys);
  if (near.empty()) return {.problem = problem + ": a field is named as export names its column or as show labels it"};
  for (std::size_t i = 0; i < near.size(); ++i) {
    problem += (i == 0 ? "; did you mean " : ", ") + SuggestedField(kFieldNames[near[i]]);
  }
  return {.problem = problem + '?'};
}

std::vector<std::string_view> ClosestNames(std::string_view written, std::span<const std::string_view> names) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < names.size(); ++i) keys.push_back({.key = FieldNameKey(names[i]), .owner = i});
  std::vector<std::string_view> closest;
  for (std::size_t owner : NearestOwners(written, keys)) closest.push_back(names[owner]);
  return closest;
}

std::string LabelSpelling(const LabelTable& table, std::string_view text) {
  text = TrimBlanks(text);
  for (const CodeLabel& label : table.labels) {
    if (SameIgnoringCase(TrimBlanks(label.text), text)) return std::string(TrimBlanks(label.text));
  }
  if (!table.otherCodes.empty()) {
    return SameIgnoringCase(TrimBlanks(table.otherCodes), text) ? std::string(TrimBlanks(table.otherCodes))
                                                                  : std::string();
  }
  // A code the table has no text for shows as "code N"; a listed code never does.
  if (text.size() < 6 || !SameIgnoringCase(text.substr(0, 5), "code ")) return {};
  const std::string_view digits = text.substr(5);
  int code = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  if (error != std::errc{} || end != digits.data() + digits.size() || code < 0 || code > 255) return {};
  for (const CodeLabel& label : table.labels) {
    if (label.code == code) return {};
  }
  return "code " + std::to_string(code);
}

}  // namespace kest
