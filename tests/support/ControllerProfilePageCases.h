#pragma once

#include "support/ControllerProfileFixture.h"

// Behaviour every controller profile page shares, checked once for each model
// that instantiates the suite with its traits:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Model, ControllerProfilePageCases, ModelTraits);
template <typename Traits>
class ControllerProfilePageCases : public ControllerProfilePageFixture<Traits>
{
};

TYPED_TEST_SUITE_P(ControllerProfilePageCases);

TYPED_TEST_P(ControllerProfilePageCases, NoControllerShowsAMessageAndSendsNothing)
{
    this->hub->connectedGamepadDevice.reset();
    this->open();
    EXPECT_TRUE(this->device->requests().isEmpty());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    ASSERT_EQ(this->toasts.size(), 1);
    EXPECT_TRUE(this->page->currentTbView->datas.isEmpty());
}

REGISTER_TYPED_TEST_SUITE_P(ControllerProfilePageCases, NoControllerShowsAMessageAndSendsNothing);
