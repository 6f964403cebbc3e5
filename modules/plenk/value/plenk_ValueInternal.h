#pragma once

// Internal to the value sources: the shared records of object and complex-array
// types, and the helpers that walk them without copying.

#include "plenk_Value.h"

#include <atomic>
#include <cstring>
#include <unordered_map>

namespace plenk::value
{
    struct Type::ObjectRecord
    {
        struct Member
        {
            std::string name;
            Type type;
        };

        std::atomic<uint32_t> refCount { 1 };
        std::string className;
        std::vector<Member> members;

        // Name hash to member index, kept once an object has many members, so that
        // adding members stays linear however many a document holds.
        std::unordered_multimap<size_t, uint32_t> nameIndex;

        ObjectRecord() = default;
        ObjectRecord (const ObjectRecord& other)
            : className (other.className)
            , members (other.members)
            , nameIndex (other.nameIndex)
        {
        }
    };

    struct Type::ComplexArrayRecord
    {
        struct Group
        {
            uint32_t repetitions;
            Type elementType;
        };

        std::atomic<uint32_t> refCount { 1 };
        std::vector<Group> groups;

        ComplexArrayRecord() = default;
        ComplexArrayRecord (const ComplexArrayRecord& other)
            : groups (other.groups)
        {
        }
    };

    namespace detail
    {
        struct TypeAccess
        {
            using Member = Type::ObjectRecord::Member;
            using Group = Type::ComplexArrayRecord::Group;

            static const std::vector<Member>& members (const Type& t) noexcept { return t.content.object->members; }
            static const std::vector<Group>& groups (const Type& t) noexcept { return t.content.complexArray->groups; }
            static Kind elementKind (const Type& t) noexcept { return t.content.fixed.elementKind; }
            static uint32_t fixedCount (const Type& t) noexcept { return t.content.fixed.numElements; }
            static uint32_t vectorSize (const Type& t) noexcept { return t.content.fixed.vectorSize; }

            // Undoes the last addMember (the record is already this type's own).
            static void removeLastMember (Type& t) noexcept
            {
                auto& record = *t.content.object;
                record.members.pop_back();
                record.nameIndex.clear();
            }

            // The data size of one element of a vector or primitive array.
            static size_t fixedElementSize (const Type& t) noexcept
            {
                const auto primitiveSize = static_cast<size_t> (static_cast<uint8_t> (t.content.fixed.elementKind) & 0x0F);

                if (t.kind == Kind::primitiveArray && t.content.fixed.vectorSize != 0)
                    return primitiveSize * t.content.fixed.vectorSize;

                return primitiveSize;
            }
        };

        inline uint32_t readHandle (const void* p) noexcept
        {
            uint32_t h;
            std::memcpy (&h, p, sizeof (h));
            return h;
        }

        inline void writeHandle (void* p, uint32_t h) noexcept
        {
            std::memcpy (p, &h, sizeof (h));
        }

        // Visits the address of every string handle in data of the given type, in order.
        template <typename Visitor>
        void visitStringHandles (const Type& type, uint8_t* data, Visitor&& visit)
        {
            switch (type.getKind())
            {
                case Kind::string:
                    visit (data);
                    break;

                case Kind::object:
                    for (auto& m : TypeAccess::members (type))
                    {
                        if (m.type.usesStrings())
                            visitStringHandles (m.type, data, visit);

                        data += m.type.getValueDataSize();
                    }
                    break;

                case Kind::complexArray:
                    for (auto& g : TypeAccess::groups (type))
                    {
                        const auto elementSize = g.elementType.getValueDataSize();

                        if (g.elementType.usesStrings())
                        {
                            for (uint32_t i = 0; i < g.repetitions; ++i)
                            {
                                visitStringHandles (g.elementType, data, visit);
                                data += elementSize;
                            }
                        }
                        else
                        {
                            data += elementSize * g.repetitions;
                        }
                    }
                    break;

                case Kind::void_:
                case Kind::int32:
                case Kind::int64:
                case Kind::float32:
                case Kind::float64:
                case Kind::boolean:
                case Kind::vector:
                case Kind::primitiveArray:
                default:
                    break;
            }
        }
    } // namespace detail
} // namespace plenk::value
