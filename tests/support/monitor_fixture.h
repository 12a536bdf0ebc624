// A fresh load of the module against a fresh emulated host, for each test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/host/emulated_host.h"
#include "emulator/host/emulated_platform.h"
#include "monitor/gauge_service.h"
#include "monitor/lifecycle.h"
#include "monitor/poll.h"
#include "monitor/state.h"

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One gauge update (service code 6) of the placed gauge.
    static void Update();
    static void Updates(int count);
    // The value published for window `index`, read by its name.
    static double Status(int index);
    static std::string StatusName(int index);
    static std::string IdName(int index);
    // Puts panel window `identifier` into window `index`'s identifier variable.
    static void Watch(int index, double identifier);
    // Starts the module and clears what the start put into the call log.
    static void StartQuietly();
    static std::vector<std::string> TakeCallLog();
};
