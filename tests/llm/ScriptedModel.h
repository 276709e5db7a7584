#pragma once

#include "fakes/FakeLanguageModel.h"
#include "llm/ModelCleanup.h"

#include <gtest/gtest.h>

#include <memory>

// A test whose on-device model is the scripted fake, with no kept sessions
// carried over from other tests.
class ScriptedModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_shared<FakeLanguageModel>();
        LanguageModel::setSystemDefault(model);
        ModelCleanup::dropKeptSessions();
    }
    void TearDown() override
    {
        ModelCleanup::dropKeptSessions();
        LanguageModel::setSystemDefault(nullptr);
    }

    std::shared_ptr<FakeLanguageModel> model;
};
