#pragma once
// The wallet area's registration (called by the composition root): the catalogue holder. The
// composition root registers it first, so that the wallet is loaded before anything (the
// director's coin migration) spends or gains.
namespace WalletArea {

void Register();

}  // namespace WalletArea
