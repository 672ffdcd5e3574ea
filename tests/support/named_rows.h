#pragma once
// Tables of cases as value-parameterised tests: each row, which has a name, is a test of its
// own, named after the row (so one row runs alone, and a failure says which).
#include <gtest/gtest.h>

#include <string>

struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};
