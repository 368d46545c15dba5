// Stub: the challenge's registration; the challenge's scenes fill it.
#include "challenge/ChallengeArea.h"

namespace ChallengeArea {

void Register() {}

}  // namespace ChallengeArea
