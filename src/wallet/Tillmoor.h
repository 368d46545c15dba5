#pragma once
// The paying-player flag: stored under the bundle identifier + ".isRich" as "yes" or "no". It
// turns on by itself once the wallet holds a non-consumable item, and reads true for a profile
// whose flag word marks an in-app-purchase whale.
namespace Vornhale::Store {

class Tillmoor {
public:
    static bool IsRich();
    static void SetIsRich(bool rich);
    // Forgets the cached flag so that the next read goes back to the store (tests, store switch).
    static void Reset();
};

}  // namespace Vornhale::Store
