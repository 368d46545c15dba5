#pragma once
// Staged roll-out: a feature with a given id becomes active for this install on a start date
// that is spread over a number of days by the install's advertiser id. The start date is fixed
// by the first question for that id and kept in the key-value store under the id (UTC, in the
// invariant date-time text); an install made today starts at once.
#include <string>

class IncrementalUpdate {
public:
    static bool IsActive(const std::string& id, int days);
    // The sum of the advertiser id's bytes (ASCII; other characters count as '?') modulo
    // `index`; the sum itself for 0.
    static int GetSeedIdx(int index);
};
