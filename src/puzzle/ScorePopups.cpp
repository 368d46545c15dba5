#include "puzzle/ScorePopups.h"

#include <cstdlib>

void BubbleScoreHandler::SetData(const std::string& message) {
    shown = message;
    DoDataExchange();
}
void BubbleScoreHandler::ShowQuestPoint(int32_t point, const std::string& format, rt::Color) {
    shown = format;
    const auto at = shown.find("{0}");
    if (at != std::string::npos) shown.replace(at, 3, std::to_string(point));
    DoDataExchange();
}
void BubbleScoreHandler::DoDataExchange() {}

void BubbleComboScoreHandler::SetData(const std::string& message) {
    shown = message;
    DoDataExchange();
}
void BubbleComboScoreHandler::DoDataExchange() {}

void PlusMinusHandler::SetData(BubbleType type) {
    shown = type == BubbleType::Minus ? "bbl_minus_2" : "bbl_plus_2";
    DoDataExchange();
}
void PlusMinusHandler::DoDataExchange() {}

void RemainPlusMinusHandler::SetData(int32_t count) {
    shown = (count < 0 ? "- " : "+ ") + std::to_string(std::abs(count));
    DoDataExchange();
}
void RemainPlusMinusHandler::DoDataExchange() {}
