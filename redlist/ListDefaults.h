#pragma once
// What a red-list assessment takes where the user says nothing: the same for
// vanterra-batch and the page's red-list view.

#include <cstddef>
#include <cstdint>

// Runs of a taxon whose row gives no runs value.
inline constexpr std::int32_t DefaultRunsPerTaxon = 10000;
// Dirichlet draws of the class shares for the bounds.
inline constexpr std::int32_t DefaultDraws = 1000;
// The chance that a protected mesh keeps its plants through a period.
inline constexpr double DefaultProtectionSuccess = 0.5;
// The failures and warnings of a list that are shown (the page's messages,
// the report's index): a list of a million bad rows is not held to its end;
// the rest are counted.
inline constexpr std::size_t MessagesShown = 1000;
// The most Dirichlet draws a taxon takes: each is kept until its quantiles
// are read (some 200 bytes a draw), so the bound keeps a taxon's memory in
// tens of megabytes.
inline constexpr std::int32_t MaxDraws = 100000;
