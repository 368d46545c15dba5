#include "puzzle/ComboProgress.h"

void ComboProgress::InitGauge() { isFullGauge = false; }
void ComboProgress::SetGauge(int32_t, int32_t) {}
void ComboProgress::SetArrow(bool) {}
