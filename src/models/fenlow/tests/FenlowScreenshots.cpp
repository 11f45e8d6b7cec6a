// The Fenlow's firmware page, opened from the card's firmware button.

#include "app/Screenshots.h"

#include "models/brindle/tests/BlockUpdateScreenshots.h"

TEST_P(Screenshots, FenlowUpdatePage)
{
    shootBlockUpdatePages(*h, {{"fenlow", DeviceType::S_Fenlow, "fenlow-update"}},
                          [this](QWidget *, const QString &name) { saveInEveryWindowSize(name); });
}
