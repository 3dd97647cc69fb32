// Names parameterised test cases after the `name` field of their case, so
// each case runs, and fails, under its own name.
#ifndef TOLVARIN_TESTS_SUPPORT_CASE_NAME_H
#define TOLVARIN_TESTS_SUPPORT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param_info) const
    {
        return param_info.param.name;
    }
};

#endif
