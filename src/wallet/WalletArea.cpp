/*
 * Hands GameParts a named callback that creates the catalogue holder; Register itself creates
 * nothing.
 */
#include "wallet/WalletArea.h"

#include "core/GameParts.h"
#include "wallet/TillmoorContext.h"

namespace WalletArea {

void Register() {
    GameParts::AddObject("TillmoorContext", [] { TillmoorContext::CreateHolder(); });
}

}  // namespace WalletArea
