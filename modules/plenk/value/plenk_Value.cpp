#include "plenk_ValueInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <locale.h>

namespace plenk::value
{
    using detail::TypeAccess;

    void throwError (const char* message)
    {
        throw Error (message);
    }

    namespace
    {
        size_t addSizes (size_t a, size_t b) noexcept
        {
            return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
        }

        size_t multiplySizes (size_t a, size_t b) noexcept
        {
            if (a != 0 && b > std::numeric_limits<size_t>::max() / a)
                return std::numeric_limits<size_t>::max();

            return a * b;
        }

        bool containsZeroByte (std::string_view text) noexcept
        {
            return text.find ('\0') != std::string_view::npos;
        }

        // Member and group lists grow in steps of eight entries while they are short,
        // then geometrically, so that long lists are built in linear time.
        template <typename Vector, typename Element>
        void appendInSteps (Vector& list, Element&& element)
        {
            if (list.size() == list.capacity())
            {
                const auto size = list.size();
                const auto stepped = (size / 8 + 1) * 8;
                list.reserve (size < 64 ? stepped : std::max (stepped, (size * 2 + 7) / 8 * 8));
            }

            list.push_back (std::forward<Element> (element));
        }

        constexpr uint32_t nameIndexThreshold = 32;

        size_t hashName (std::string_view name) noexcept
        {
            return std::hash<std::string_view>() (name);
        }
    } // namespace

    //==============================================================================
    Type::Type (const Type& other) noexcept
        : kind (other.kind)
        , content (other.content)
    {
        retain();
    }

    Type::Type (Type&& other) noexcept
        : kind (other.kind)
        , content (other.content)
    {
        other.kind = Kind::void_;
        other.content.fixed = {};
    }

    Type& Type::operator= (const Type& other) noexcept
    {
        if (this != &other)
        {
            // The other type may live inside this one's record, which release() can free.
            const auto otherKind = other.kind;
            const auto otherContent = other.content;
            other.retain();
            release();
            kind = otherKind;
            content = otherContent;
        }

        return *this;
    }

    Type& Type::operator= (Type&& other) noexcept
    {
        if (this != &other)
        {
            const auto otherKind = other.kind;
            const auto otherContent = other.content;
            other.kind = Kind::void_;
            other.content.fixed = {};
            release();
            kind = otherKind;
            content = otherContent;
        }

        return *this;
    }

    Type::~Type()
    {
        release();
    }

    void Type::retain() const noexcept
    {
        if (kind == Kind::object)
            content.object->refCount.fetch_add (1, std::memory_order_relaxed);
        else if (kind == Kind::complexArray)
            content.complexArray->refCount.fetch_add (1, std::memory_order_relaxed);
    }

    void Type::release() noexcept
    {
        if (kind == Kind::object)
        {
            if (content.object->refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
                delete content.object;
        }
        else if (kind == Kind::complexArray)
        {
            if (content.complexArray->refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
                delete content.complexArray;
        }

        kind = Kind::void_;
        content.fixed = {};
    }

    void Type::makeRecordUnique()
    {
        if (kind == Kind::object)
        {
            if (content.object->refCount.load (std::memory_order_acquire) != 1)
            {
                auto* copy = new ObjectRecord (*content.object);
                auto* old = content.object;
                content.object = copy;

                if (old->refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
                    delete old;
            }
        }
        else if (kind == Kind::complexArray)
        {
            if (content.complexArray->refCount.load (std::memory_order_acquire) != 1)
            {
                auto* copy = new ComplexArrayRecord (*content.complexArray);
                auto* old = content.complexArray;
                content.complexArray = copy;

                if (old->refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
                    delete old;
            }
        }
    }

    //==============================================================================
    Type Type::createVector (Kind elementKind, uint32_t numElements)
    {
        if (! isPrimitiveKind (elementKind))
            throwError ("Vectors can only contain primitive elements");

        if (numElements > maxNumVectorElements)
            throwError ("Too many vector elements");

        Type t (Kind::vector);
        t.content.fixed = { elementKind, numElements, 0 };
        return t;
    }

    Type Type::createArray (const Type& elementType, uint32_t numElements)
    {
        if (numElements > maxNumArrayElements)
            throwError ("Too many array elements");

        if (elementType.isPrimitive())
        {
            Type t (Kind::primitiveArray);
            t.content.fixed = { elementType.kind, numElements, 0 };
            return t;
        }

        // A vector of no elements cannot be told from a primitive by the array's
        // vector size, so such elements go into a complex array like any other type.
        if (elementType.isVector() && elementType.content.fixed.numElements != 0)
        {
            Type t (Kind::primitiveArray);
            t.content.fixed = { elementType.content.fixed.elementKind, numElements, elementType.content.fixed.numElements };
            return t;
        }

        Type t (Kind::complexArray);
        t.content.complexArray = new ComplexArrayRecord();
        appendInSteps (t.content.complexArray->groups, ComplexArrayRecord::Group { numElements, elementType });
        return t;
    }

    Type Type::createEmptyArray() noexcept
    {
        Type t (Kind::primitiveArray);
        t.content.fixed = { Kind::void_, 0, 0 };
        return t;
    }

    Type Type::createObject (std::string_view className)
    {
        if (containsZeroByte (className))
            throwError ("Object names may not contain a null character");

        Type t (Kind::object);
        t.content.object = new ObjectRecord();
        t.content.object->className = std::string (className);
        return t;
    }

    //==============================================================================
    uint32_t Type::getNumElements() const
    {
        switch (kind)
        {
            case Kind::void_:
                throwError ("This type doesn't have sub-elements");

            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
                return 1;

            case Kind::vector:
            case Kind::primitiveArray:
                return content.fixed.numElements;

            case Kind::object:
                return static_cast<uint32_t> (content.object->members.size());

            case Kind::complexArray:
            {
                uint64_t total = 0;

                for (auto& g : content.complexArray->groups)
                    total += g.repetitions;

                return static_cast<uint32_t> (std::min<uint64_t> (total, std::numeric_limits<uint32_t>::max()));
            }

            default:
                throwError ("Invalid type");
        }
    }

    Type Type::getElementType() const
    {
        if (kind == Kind::vector)
            return Type (content.fixed.elementKind);

        if (kind == Kind::primitiveArray)
        {
            if (content.fixed.vectorSize == 0)
                return Type (content.fixed.elementKind);

            Type t (Kind::vector);
            t.content.fixed = { content.fixed.elementKind, content.fixed.vectorSize, 0 };
            return t;
        }

        if (kind == Kind::complexArray)
        {
            if (content.complexArray->groups.size() != 1)
                throwError ("This array does not contain a single element type");

            return content.complexArray->groups.front().elementType;
        }

        throwError ("This type is not an array or vector");
    }

    ElementTypeAndOffset Type::getElementTypeAndOffset (uint32_t index) const
    {
        switch (kind)
        {
            case Kind::vector:
            case Kind::primitiveArray:
            {
                if (index >= content.fixed.numElements)
                    throwError ("Index out of range");

                return { getElementType(), static_cast<size_t> (index) * TypeAccess::fixedElementSize (*this) };
            }

            case Kind::object:
            {
                auto& members = content.object->members;

                if (index >= members.size())
                    throwError ("Index out of range");

                size_t offset = 0;

                for (uint32_t i = 0; i < index; ++i)
                    offset += members[i].type.getValueDataSize();

                return { members[index].type, offset };
            }

            case Kind::complexArray:
            {
                size_t offset = 0;

                for (auto& g : content.complexArray->groups)
                {
                    const auto elementSize = g.elementType.getValueDataSize();

                    if (index < g.repetitions)
                        return { g.elementType, offset + static_cast<size_t> (index) * elementSize };

                    index -= g.repetitions;
                    offset += elementSize * g.repetitions;
                }

                throwError ("Index out of range");
            }

            case Kind::void_:
            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
            default:
                throwError ("Invalid type");
        }
    }

    MemberNameAndType Type::getObjectMember (uint32_t index) const
    {
        if (kind != Kind::object)
            throwError ("This type is not an object");

        auto& members = content.object->members;

        if (index >= members.size())
            throwError ("Index out of range");

        return { members[index].name, members[index].type };
    }

    int Type::getObjectMemberIndex (std::string_view name) const
    {
        if (kind != Kind::object)
            throwError ("This type is not an object");

        auto& record = *content.object;

        if (! record.nameIndex.empty())
        {
            auto [first, last] = record.nameIndex.equal_range (hashName (name));
            int found = -1;

            for (auto i = first; i != last; ++i)
                if (record.members[i->second].name == name && (found < 0 || static_cast<int> (i->second) < found))
                    found = static_cast<int> (i->second);

            return found;
        }

        for (size_t i = 0; i < record.members.size(); ++i)
            if (record.members[i].name == name)
                return static_cast<int> (i);

        return -1;
    }

    std::string_view Type::getObjectClassName() const
    {
        if (kind != Kind::object)
            throwError ("This type is not an object");

        return content.object->className;
    }

    size_t Type::getValueDataSize() const
    {
        switch (kind)
        {
            case Kind::void_:
                return 0;

            case Kind::int32:
            case Kind::float32:
            case Kind::boolean:
            case Kind::string:
                return 4;

            case Kind::int64:
            case Kind::float64:
                return 8;

            case Kind::vector:
            case Kind::primitiveArray:
                return multiplySizes (content.fixed.numElements, TypeAccess::fixedElementSize (*this));

            case Kind::object:
            {
                size_t total = 0;

                for (auto& m : content.object->members)
                    total = addSizes (total, m.type.getValueDataSize());

                return total;
            }

            case Kind::complexArray:
            {
                size_t total = 0;

                for (auto& g : content.complexArray->groups)
                    total = addSizes (total, multiplySizes (g.repetitions, g.elementType.getValueDataSize()));

                return total;
            }

            default:
                throwError ("Invalid type");
        }
    }

    bool Type::usesStrings() const
    {
        if (kind == Kind::string)
            return true;

        if (kind == Kind::object)
        {
            for (auto& m : content.object->members)
                if (m.type.usesStrings())
                    return true;

            return false;
        }

        if (kind == Kind::complexArray)
        {
            for (auto& g : content.complexArray->groups)
                if (g.elementType.usesStrings())
                    return true;

            return false;
        }

        return false;
    }

    bool Type::operator== (const Type& other) const
    {
        if (kind != other.kind)
            return false;

        switch (kind)
        {
            case Kind::vector:
                return content.fixed.elementKind == other.content.fixed.elementKind && content.fixed.numElements == other.content.fixed.numElements;

            case Kind::primitiveArray:
                return content.fixed.elementKind == other.content.fixed.elementKind && content.fixed.numElements == other.content.fixed.numElements && content.fixed.vectorSize == other.content.fixed.vectorSize;

            case Kind::object:
            {
                if (content.object == other.content.object)
                    return true;

                auto& a = *content.object;
                auto& b = *other.content.object;

                if (a.className != b.className || a.members.size() != b.members.size())
                    return false;

                for (size_t i = 0; i < a.members.size(); ++i)
                    if (a.members[i].name != b.members[i].name || ! (a.members[i].type == b.members[i].type))
                        return false;

                return true;
            }

            case Kind::complexArray:
            {
                if (content.complexArray == other.content.complexArray)
                    return true;

                auto& a = content.complexArray->groups;
                auto& b = other.content.complexArray->groups;

                if (a.size() != b.size())
                    return false;

                for (size_t i = 0; i < a.size(); ++i)
                    if (a[i].repetitions != b[i].repetitions || ! (a[i].elementType == b[i].elementType))
                        return false;

                return true;
            }

            case Kind::void_:
            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
            default:
                return true;
        }
    }

    //==============================================================================
    void Type::addArrayElements (const Type& elementType, uint32_t count)
    {
        Type newType (elementType); // the argument may live inside this type's own record

        if (kind == Kind::primitiveArray)
        {
            auto currentElementType = getElementType();

            if (newType == currentElementType)
            {
                content.fixed.numElements += count;
                return;
            }

            if (content.fixed.numElements == 0)
            {
                *this = createArray (newType, count);
                return;
            }

            auto* record = new ComplexArrayRecord();

            try
            {
                appendInSteps (record->groups, ComplexArrayRecord::Group { content.fixed.numElements, std::move (currentElementType) });
            }
            catch (...)
            {
                delete record;
                throw;
            }

            kind = Kind::complexArray;
            content.complexArray = record;
        }

        if (kind == Kind::complexArray)
        {
            makeRecordUnique();
            auto& groups = content.complexArray->groups;

            if (! groups.empty() && groups.back().elementType == newType)
                groups.back().repetitions += count;
            else
                appendInSteps (groups, ComplexArrayRecord::Group { count, std::move (newType) });

            return;
        }

        throwError ("Cannot add new elements to this type");
    }

    void Type::addMember (std::string_view name, const Type& memberType)
    {
        if (kind != Kind::object)
            throwError ("This type is not an object");

        if (containsZeroByte (name))
            throwError ("Object names may not contain a null character");

        if (getObjectMemberIndex (name) >= 0)
            throwError ("This object already contains a member with the given name");

        Type newType (memberType); // the argument may live inside this type's own record
        makeRecordUnique();
        auto& record = *content.object;
        appendInSteps (record.members, ObjectRecord::Member { std::string (name), std::move (newType) });
        const auto newIndex = static_cast<uint32_t> (record.members.size() - 1);

        try
        {
            if (! record.nameIndex.empty())
            {
                record.nameIndex.emplace (hashName (name), newIndex);
            }
            else if (record.members.size() >= nameIndexThreshold)
            {
                for (uint32_t i = 0; i < record.members.size(); ++i)
                    record.nameIndex.emplace (hashName (record.members[i].name), i);
            }
        }
        catch (...)
        {
            record.nameIndex.clear();
            record.members.pop_back();
            throw;
        }
    }

    void Type::forEachStringHandle (void* data, const std::function<void (void*)>& visitor) const
    {
        detail::visitStringHandles (*this, static_cast<uint8_t*> (data), [&] (uint8_t* handle)
                                    { visitor (handle); });
    }

    //==============================================================================
    namespace
    {
        constexpr size_t maxIndexChunkSize = 1024;
    }

    SimpleStringDictionary::Handle SimpleStringDictionary::getHandleForString (std::string_view text)
    {
        if (text.empty())
            return {};

        const auto found = findLowerBound (text);

        if (found.chunk < sortedHandles.size())
        {
            auto& chunk = sortedHandles[found.chunk];

            if (found.position < chunk.size() && textAt (chunk[found.position]) == text)
                return { chunk[found.position] };
        }

        if (containsZeroByte (text))
            throwError ("SimpleStringDictionary can't hold strings which contain a null character");

        const auto size = strings.size();
        const auto needed = size + text.size() + 1;

        if (needed > std::numeric_limits<uint32_t>::max())
            throwError ("Too many strings"); // handles are 32 bits

        // Room for the next 1000 bytes at least, growing geometrically so that a
        // large dictionary is still built in linear time.
        if (size > 100 && strings.capacity() < needed)
            strings.reserve (std::max (size + 1000, std::max (needed, size * 2)));

        const auto handle = static_cast<uint32_t> (size + 1);
        strings.insert (strings.end(), text.begin(), text.end());
        strings.push_back (0);

        if (sortedHandles.empty())
        {
            sortedHandles.push_back ({ handle });
            return { handle };
        }

        // A text above every other goes at the end of the last chunk.
        const auto pastTheEnd = found.chunk == sortedHandles.size();
        const auto chunkIndex = pastTheEnd ? sortedHandles.size() - 1 : found.chunk;
        auto& chunk = sortedHandles[chunkIndex];
        chunk.insert (chunk.begin() + static_cast<std::ptrdiff_t> (pastTheEnd ? chunk.size() : found.position), handle);

        if (chunk.size() > maxIndexChunkSize)
        {
            std::vector<uint32_t> upperHalf (chunk.begin() + static_cast<std::ptrdiff_t> (chunk.size() / 2), chunk.end());
            chunk.resize (chunk.size() / 2);
            sortedHandles.insert (sortedHandles.begin() + static_cast<std::ptrdiff_t> (chunkIndex + 1), std::move (upperHalf));
        }

        return { handle };
    }

    std::string_view SimpleStringDictionary::getStringForHandle (Handle handle) const
    {
        if (handle.handle == 0)
            return {};

        if (handle.handle > strings.size())
            throwError ("Unknown string");

        return textAt (handle.handle);
    }

    void SimpleStringDictionary::clear() noexcept
    {
        strings.clear();
        sortedHandles.clear();
    }

    void SimpleStringDictionary::setRawData (const void* data, size_t numBytes)
    {
        auto* bytes = static_cast<const char*> (data);
        strings.assign (bytes, bytes + numBytes);

        if (! strings.empty() && strings.back() != 0)
            strings.push_back (0);

        std::vector<uint32_t> handles;

        for (size_t offset = 0; offset < strings.size();)
        {
            const auto handle = static_cast<uint32_t> (offset + 1);
            handles.push_back (handle);
            offset += textAt (handle).size() + 1;
        }

        // The order that inserting each text at its lower bound, one after another,
        // would give: by text, and a text stored twice with its later copy first.
        std::sort (handles.begin(), handles.end(), [this] (uint32_t a, uint32_t b)
                   {
                       const auto order = textAt (a).compare (textAt (b));
                       return order != 0 ? order < 0 : a > b; });

        sortedHandles.clear();

        for (size_t i = 0; i < handles.size(); i += maxIndexChunkSize / 2)
        {
            const auto last = std::min (handles.size(), i + maxIndexChunkSize / 2);
            sortedHandles.emplace_back (handles.begin() + static_cast<std::ptrdiff_t> (i), handles.begin() + static_cast<std::ptrdiff_t> (last));
        }
    }

    std::string_view SimpleStringDictionary::textAt (uint32_t handle) const noexcept
    {
        const auto offset = static_cast<size_t> (handle - 1);
        auto* start = strings.data() + offset;
        auto* zero = static_cast<const char*> (std::memchr (start, 0, strings.size() - offset));
        return { start, zero != nullptr ? static_cast<size_t> (zero - start) : strings.size() - offset };
    }

    SimpleStringDictionary::IndexPosition SimpleStringDictionary::findLowerBound (std::string_view text) const noexcept
    {
        // The first chunk whose last text is not below the text; then the position in it.
        size_t low = 0, high = sortedHandles.size();

        while (low < high)
        {
            const auto mid = low + (high - low) / 2;

            if (textAt (sortedHandles[mid].back()).compare (text) < 0)
                low = mid + 1;
            else
                high = mid;
        }

        if (low == sortedHandles.size())
            return { low, 0 };

        auto& chunk = sortedHandles[low];
        size_t first = 0, last = chunk.size();

        while (first < last)
        {
            const auto mid = first + (last - first) / 2;

            if (textAt (chunk[mid]).compare (text) < 0)
                first = mid + 1;
            else
                last = mid;
        }

        return { low, first };
    }

    //==============================================================================
    namespace
    {
        template <typename T>
        T readData (const uint8_t* p) noexcept
        {
            T v;
            std::memcpy (&v, p, sizeof (T));
            return v;
        }

        template <typename T>
        void writeData (uint8_t* p, T v) noexcept
        {
            std::memcpy (p, &v, sizeof (T));
        }

        // C conversion, except that floating values outside an integer target's range
        // saturate and NaN gives 0, where C leaves the result undefined.
        template <typename Target, typename Source>
        Target convertNumber (Source v) noexcept
        {
            if constexpr (std::is_same_v<Target, bool>)
            {
                return v != 0;
            }
            else if constexpr (std::is_integral_v<Target> && std::is_floating_point_v<Source>)
            {
                if (std::isnan (v))
                    return 0;

                constexpr auto low = static_cast<Source> (std::numeric_limits<Target>::min());
                constexpr auto high = static_cast<Source> (std::numeric_limits<Target>::max());

                if (v <= low)
                    return std::numeric_limits<Target>::min();

                if (v >= high)
                    return std::numeric_limits<Target>::max();

                return static_cast<Target> (v);
            }
            else
            {
                return static_cast<Target> (v);
            }
        }

        bool isCSpace (char c) noexcept
        {
            return c == ' ' || (c >= '\t' && c <= '\r');
        }

        // A base-10 integer at the start of the text (after blanks, with an optional
        // sign), saturating at the int64 range; false when there is no digit.
        bool parseLeadingInteger (std::string_view text, int64_t& result) noexcept
        {
            size_t i = 0;

            while (i < text.size() && isCSpace (text[i]))
                ++i;

            bool negative = false;

            if (i < text.size() && (text[i] == '-' || text[i] == '+'))
                negative = text[i++] == '-';

            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return false;

            uint64_t magnitude = 0;
            const uint64_t limit = negative ? uint64_t (1) << 63 : (uint64_t (1) << 63) - 1;

            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            {
                const auto digit = static_cast<uint64_t> (text[i] - '0');
                magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
            }

            result = negative ? static_cast<int64_t> (0 - magnitude) : static_cast<int64_t> (magnitude);
            return true;
        }

        locale_t getCLocale()
        {
            static const locale_t c = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
            return c;
        }

        // A floating-point number at the start of the text, read as the C library reads
        // it in the "C" locale; false when nothing could be read.
        template <typename Float>
        bool parseLeadingFloat (std::string_view text, Float& result)
        {
            const std::string terminated (text);
            char* end = nullptr;

            if constexpr (std::is_same_v<Float, float>)
                result = strtof_l (terminated.c_str(), &end, getCLocale());
            else
                result = strtod_l (terminated.c_str(), &end, getCLocale());

            return end != terminated.c_str();
        }

        template <typename Target>
        bool convertText (std::string_view text, Target& result)
        {
            if constexpr (std::is_same_v<Target, bool>)
            {
                if (text == "true")
                {
                    result = true;
                    return true;
                }
            }

            if constexpr (std::is_floating_point_v<Target>)
            {
                return parseLeadingFloat (text, result);
            }
            else
            {
                int64_t n = 0;

                if (! parseLeadingInteger (text, n))
                    return false;

                if constexpr (std::is_same_v<Target, bool>)
                    result = n != 0;
                else
                    result = static_cast<Target> (std::clamp<int64_t> (n, std::numeric_limits<Target>::min(), std::numeric_limits<Target>::max()));

                return true;
            }
        }

        template <typename Target>
        Target readNumeric (Kind kind, const uint8_t* data, StringDictionary* dictionary, const Target* defaultValue)
        {
            switch (kind)
            {
                case Kind::int32:
                    return convertNumber<Target> (readData<int32_t> (data));
                case Kind::int64:
                    return convertNumber<Target> (readData<int64_t> (data));
                case Kind::float32:
                    return convertNumber<Target> (readData<float> (data));
                case Kind::float64:
                    return convertNumber<Target> (readData<double> (data));
                case Kind::boolean:
                    return static_cast<Target> (readData<uint32_t> (data) != 0 ? 1 : 0);

                case Kind::string:
                {
                    if (dictionary == nullptr)
                        throwError ("No string dictionary supplied");

                    const auto text = dictionary->getStringForHandle ({ readData<uint32_t> (data) });

                    if (text.empty())
                        return defaultValue != nullptr ? *defaultValue : Target {};

                    Target result {};

                    if (convertText (text, result))
                        return result;

                    break;
                }

                case Kind::void_:
                case Kind::vector:
                case Kind::primitiveArray:
                case Kind::object:
                case Kind::complexArray:
                default:
                    break;
            }

            if (defaultValue != nullptr)
                return *defaultValue;

            throwError ("Cannot convert this value to a numeric type");
        }

        template <typename Target>
        Target readNumeric (const ValueView& v, const Target* defaultValue)
        {
            auto& type = v.getType();
            auto* data = static_cast<const uint8_t*> (v.getRawData());

            if (type.isVector() && type.getNumElements() == 1)
                return readNumeric<Target> (TypeAccess::elementKind (type), data, v.getDictionary(), defaultValue);

            return readNumeric<Target> (type.getKind(), data, v.getDictionary(), defaultValue);
        }
    } // namespace

    //==============================================================================
    ValueView::ValueView (Type t, void* d, StringDictionary* dictionary) noexcept
        : type (std::move (t))
        , data (static_cast<uint8_t*> (d))
        , stringDictionary (dictionary)
    {
    }

    ValueView ValueView::operator[] (uint32_t index) const
    {
        auto element = type.getElementTypeAndOffset (index);
        return ValueView (std::move (element.elementType), data != nullptr ? data + element.offset : nullptr, stringDictionary);
    }

    ValueView ValueView::operator[] (std::string_view name) const
    {
        const auto index = type.getObjectMemberIndex (name);

        if (index < 0)
            return ValueView ({}, nullptr, stringDictionary);

        return operator[] (static_cast<uint32_t> (index));
    }

    MemberNameAndValue ValueView::getObjectMemberAt (uint32_t index) const
    {
        auto member = type.getObjectMember (index);
        return { member.name, operator[] (index) };
    }

    int32_t ValueView::readAsInt32 (const int32_t* defaultValue) const { return readNumeric (*this, defaultValue); }
    int64_t ValueView::readAsInt64 (const int64_t* defaultValue) const { return readNumeric (*this, defaultValue); }
    float ValueView::readAsFloat32 (const float* defaultValue) const { return readNumeric (*this, defaultValue); }
    double ValueView::readAsFloat64 (const double* defaultValue) const { return readNumeric (*this, defaultValue); }
    bool ValueView::readAsBool (const bool* defaultValue) const { return readNumeric (*this, defaultValue); }

    std::string_view ValueView::readAsString (const std::string_view* defaultValue) const
    {
        if (stringDictionary == nullptr)
        {
            if (defaultValue != nullptr && ! type.isString())
                return *defaultValue;

            throwError ("No string dictionary supplied");
        }

        if (! type.isString())
        {
            if (defaultValue != nullptr)
                return *defaultValue;

            throwError ("Value is not a string");
        }

        return stringDictionary->getStringForHandle ({ readData<uint32_t> (data) });
    }

    //==============================================================================
    ValueView::Iterator ValueView::begin() const
    {
        Iterator i (this, 0);

        if (type.isComplexArray())
        {
            auto& groups = TypeAccess::groups (type);

            while (i.group < groups.size() && groups[i.group].repetitions == 0)
                ++i.group;
        }

        return i;
    }

    ValueView::Iterator ValueView::end() const
    {
        return Iterator (this, size());
    }

    ValueView ValueView::Iterator::operator*() const
    {
        auto& t = parent->type;
        auto* elementData = parent->data != nullptr ? parent->data + offset : nullptr;

        switch (t.getKind())
        {
            case Kind::object:
                if (index < TypeAccess::members (t).size())
                    return ValueView (TypeAccess::members (t)[index].type, elementData, parent->stringDictionary);
                break;

            case Kind::complexArray:
                if (group < TypeAccess::groups (t).size())
                    return ValueView (TypeAccess::groups (t)[group].elementType, elementData, parent->stringDictionary);
                break;

            case Kind::vector:
            case Kind::primitiveArray:
                if (index < TypeAccess::fixedCount (t))
                    return ValueView (t.getElementType(), elementData, parent->stringDictionary);
                break;

            case Kind::void_:
            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
            default:
                break;
        }

        return (*parent)[index];
    }

    ValueView::Iterator& ValueView::Iterator::operator++()
    {
        auto& t = parent->type;

        switch (t.getKind())
        {
            case Kind::object:
                if (index < TypeAccess::members (t).size())
                    offset += TypeAccess::members (t)[index].type.getValueDataSize();
                break;

            case Kind::complexArray:
            {
                auto& groups = TypeAccess::groups (t);

                if (group < groups.size())
                {
                    offset += groups[group].elementType.getValueDataSize();

                    if (++indexInGroup >= groups[group].repetitions)
                    {
                        indexInGroup = 0;
                        ++group;

                        while (group < groups.size() && groups[group].repetitions == 0)
                            ++group;
                    }
                }
                break;
            }

            case Kind::vector:
            case Kind::primitiveArray:
                offset += TypeAccess::fixedElementSize (t);
                break;

            case Kind::void_:
            case Kind::int32:
            case Kind::int64:
            case Kind::float32:
            case Kind::float64:
            case Kind::boolean:
            case Kind::string:
            default:
                break;
        }

        ++index;
        return *this;
    }

    std::string_view ValueView::Iterator::getName() const
    {
        auto& t = parent->type;

        if (t.isObject() && index < TypeAccess::members (t).size())
            return TypeAccess::members (t)[index].name;

        return {};
    }

    //==============================================================================
    Value::Value() noexcept
        : view ({}, nullptr, &dictionary)
    {
    }

    Value::Value (const Value& other)
        : packedData (other.packedData)
        , dictionary (other.dictionary)
        , view (other.view.type, nullptr, &dictionary)
    {
        repoint();
    }

    Value::Value (Value&& other) noexcept
        : packedData (std::move (other.packedData))
        , dictionary (std::move (other.dictionary))
        , view (std::move (other.view.type), nullptr, &dictionary)
    {
        repoint();
        other.packedData.clear();
        other.dictionary.clear();
        other.repoint();
    }

    Value& Value::operator= (const Value& other)
    {
        if (this != &other)
        {
            packedData = other.packedData;
            dictionary = other.dictionary;
            view.type = other.view.type;
            repoint();
        }

        return *this;
    }

    Value& Value::operator= (Value&& other) noexcept
    {
        if (this != &other)
        {
            packedData = std::move (other.packedData);
            dictionary = std::move (other.dictionary);
            view.type = std::move (other.view.type);
            repoint();
            other.packedData.clear();
            other.dictionary.clear();
            other.repoint();
        }

        return *this;
    }

    Value::Value (const Type& type)
        : packedData (type.getValueDataSize(), 0)
        , view (type, nullptr, &dictionary)
    {
        repoint();
    }

    Value::Value (const Type& type, const void* sourceData, size_t numBytes)
        : packedData (type.getValueDataSize(), 0)
        , view (type, nullptr, &dictionary)
    {
        if (sourceData != nullptr)
            std::memcpy (packedData.data(), sourceData, std::min (numBytes, packedData.size()));

        repoint();
    }

    Value::Value (const ValueView& source)
        : view (source.type, nullptr, &dictionary)
    {
        const auto size = source.type.getValueDataSize();

        if (size != 0 && source.data != nullptr)
            packedData.assign (source.data, source.data + size);
        else
            packedData.resize (size);

        repoint();

        if (source.stringDictionary != nullptr && source.type.usesStrings())
            remapStrings (view.type, packedData.data(), *source.stringDictionary);
    }

    Value& Value::operator= (const ValueView& source)
    {
        Value copy (source);
        return *this = std::move (copy);
    }

    void Value::repoint() noexcept
    {
        view.data = packedData.empty() ? nullptr : packedData.data();
        view.stringDictionary = &dictionary;
    }

    //==============================================================================
    Value Value::createInt32 (int32_t v)
    {
        Value result (Type::createInt32());
        writeData (result.packedData.data(), v);
        return result;
    }

    Value Value::createInt64 (int64_t v)
    {
        Value result (Type::createInt64());
        writeData (result.packedData.data(), v);
        return result;
    }

    Value Value::createFloat32 (float v)
    {
        Value result (Type::createFloat32());
        writeData (result.packedData.data(), v);
        return result;
    }

    Value Value::createFloat64 (double v)
    {
        Value result (Type::createFloat64());
        writeData (result.packedData.data(), v);
        return result;
    }

    Value Value::createBool (bool v)
    {
        Value result (Type::createBool());
        writeData (result.packedData.data(), static_cast<uint32_t> (v ? 1 : 0));
        return result;
    }

    Value Value::createString (std::string_view text)
    {
        Value result (Type::createString());
        writeData (result.packedData.data(), result.dictionary.getHandleForString (text).handle);
        return result;
    }

    Value Value::createEmptyArray()
    {
        return Value (Type::createEmptyArray());
    }

    Value Value::createObject (std::string_view className)
    {
        return Value (Type::createObject (className));
    }

    MemberNameAndValue Value::getObjectMemberAt (uint32_t index) const
    {
        return view.getObjectMemberAt (index);
    }

    //==============================================================================
    void Value::remapStrings (const Type& type, void* data, StringDictionary& source)
    {
        detail::visitStringHandles (type, static_cast<uint8_t*> (data), [&] (uint8_t* handle)
                                    {
                                        const auto text = source.getStringForHandle ({ detail::readHandle (handle) });
                                        detail::writeHandle (handle, dictionary.getHandleForString (text).handle); });
    }

    void Value::appendRawData (const void* source, size_t numBytes)
    {
        if (numBytes == 0)
            return;

        auto* bytes = static_cast<const uint8_t*> (source);
        const auto address = reinterpret_cast<uintptr_t> (bytes);
        const auto ownStart = reinterpret_cast<uintptr_t> (packedData.data());

        if (! packedData.empty() && address >= ownStart && address < ownStart + packedData.size())
        {
            // The source lies inside this value's own data, which may move as it grows.
            const std::vector<uint8_t> copy (bytes, bytes + numBytes);
            packedData.insert (packedData.end(), copy.begin(), copy.end());
        }
        else
        {
            packedData.insert (packedData.end(), bytes, bytes + numBytes);
        }

        repoint();
    }

    void Value::appendData (const ValueView& source)
    {
        const auto size = source.type.getValueDataSize();
        const auto oldSize = packedData.size();

        if (source.data != nullptr)
            appendRawData (source.data, size);
        else
            packedData.resize (oldSize + size);

        repoint();

        if (source.stringDictionary != nullptr && source.stringDictionary != &dictionary && source.type.usesStrings())
            remapStrings (source.type, packedData.data() + oldSize, *source.stringDictionary);
    }

    void Value::addMember (std::string_view name, const ValueView& memberValue)
    {
        const ValueView source (memberValue); // unaffected by changes to this value's own type
        view.type.addMember (name, source.type);
        const auto oldSize = packedData.size();

        try
        {
            appendData (source);
        }
        catch (...)
        {
            packedData.resize (oldSize);
            repoint();
            TypeAccess::removeLastMember (view.type);
            throw;
        }
    }

    void Value::addMember (std::string_view name, const Type& memberType, const void* memberData)
    {
        addMember (name, ValueView (memberType, const_cast<void*> (memberData), nullptr));
    }

    void Value::addArrayElement (const ValueView& element)
    {
        const ValueView source (element);
        const auto oldSize = packedData.size();

        try
        {
            appendData (source);
            view.type.addArrayElements (source.type, 1);
        }
        catch (...)
        {
            packedData.resize (oldSize);
            repoint();
            throw;
        }
    }

    void Value::setMember (std::string_view name, const ValueView& newValue)
    {
        if (! view.type.isObject())
            throwError ("setMember() can only be called on an object");

        const auto index = view.type.getObjectMemberIndex (name);

        if (index < 0)
            addMember (name, newValue);
        else
            setMemberAt (static_cast<uint32_t> (index), newValue);
    }

    void Value::setMemberAt (uint32_t index, const ValueView& newValue)
    {
        const ValueView source (newValue);
        const auto current = view.type.getElementTypeAndOffset (index);

        if (current.elementType == source.type)
        {
            const auto size = current.elementType.getValueDataSize();

            if (size == 0 || source.data == nullptr)
                return;

            if (source.stringDictionary != nullptr && source.stringDictionary != &dictionary && source.type.usesStrings())
            {
                std::vector<uint8_t> replacement (source.data, source.data + size);
                remapStrings (source.type, replacement.data(), *source.stringDictionary);
                std::memcpy (packedData.data() + current.offset, replacement.data(), size);
            }
            else
            {
                std::memmove (packedData.data() + current.offset, source.data, size);
            }

            return;
        }

        if (! view.type.isObject())
            throwError ("This type is not an object");

        auto rebuilt = createObject (view.type.getObjectClassName());
        const auto numMembers = view.type.getNumElements();

        for (uint32_t i = 0; i < numMembers; ++i)
        {
            const auto member = view.getObjectMemberAt (i);
            rebuilt.addMember (member.name, i == index ? source : member.value);
        }

        *this = std::move (rebuilt);
    }
} // namespace plenk::value
