#include "puzzle/BubbleHandler.h"

void BubbleHandler::SetData(std::shared_ptr<Data::Bubble> record, BubbleState /*playState*/) {
    data = std::move(record);
    state = BubbleState::Stay;
    matchScore = data ? BubbleScore::MatchScore(data->t) : 0;
    dropScore = data ? BubbleScore::DropScore(data->t) : 0;
}
