#pragma once

#include <string>
#include <vector>

// The fixed lists of the water-user directory, in Windows-1251, built once on first use.
namespace partybook {

// Administration box `CBB`: the 15 basin administrations; the administration code is the
// position + 1 in two digits.
const std::vector<std::string>& administrationNames();

// Region box `CBR` in code order: 84 items, a 2-digit region code, a blank and the name.
// The region of a water user is the first 2 digits of its INN.
const std::vector<std::string>& regionItems();

// Office list `sp_bvu0`: 95 items, a 4-digit office code, ";" and the office name; each
// administration ("..00") followed by its divisions.
const std::vector<std::string>& officeItems();

// Legal forms `CBokpf` (40) and forms of ownership `CBokfs` (33): the code is the first 2
// characters of an item.
const std::vector<std::string>& legalFormItems();
const std::vector<std::string>& ownershipFormItems();

// Kinds of water user `CBtip`: "ЮЛ", "ИП", "ФЛ".
const std::vector<std::string>& waterUserKinds();

}  // namespace partybook
