#pragma once

#include <plenk/json/plenk_JSON.h>
#include <plenk/value/plenk_Value.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plenk::test
{
    /** The message of the plenk::value::Error that the call throws, or "(no error)". */
    template <typename Function>
    std::string valueErrorOf (Function&& f)
    {
        try
        {
            f();
        }
        catch (const plenk::value::Error& e)
        {
            return e.what();
        }

        return "(no error)";
    }

    inline std::vector<uint8_t> bytes (std::initializer_list<int> list)
    {
        std::vector<uint8_t> result;

        for (auto b : list)
            result.push_back (static_cast<uint8_t> (b));

        return result;
    }

    inline plenk::value::InputData inputOf (const std::vector<uint8_t>& data)
    {
        return { data.data(), data.data() + data.size() };
    }

    // The input would point into a vector that is gone.
    plenk::value::InputData inputOf (std::vector<uint8_t>&&) = delete;
} // namespace plenk::test
