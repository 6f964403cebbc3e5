#pragma once

// Self-describing typed values: a type description, a block of packed data laid
// out as the type prescribes, and a string dictionary that turns texts into the
// 32-bit handles stored in that data.
//
// - Type describes a value (its kind, and for containers their elements).
// - ValueView reads a value in place; it owns neither the data nor the dictionary.
// - Value owns its packed data and its own SimpleStringDictionary.
//
// Data is packed without padding in the machine's byte order (little-endian here).
// Every failure throws plenk::value::Error.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plenk::value
{
    class Type;
    class ValueView;
    class Value;

    namespace detail
    {
        struct TypeAccess;
    }

    //==============================================================================
    /** The error thrown by every operation on typed values. It holds a pointer to a
        static message text.
    */
    class Error : public std::exception
    {
    public:
        explicit Error (const char* message) noexcept
            : description (message)
        {
        }

        const char* what() const noexcept override { return description; }

        const char* description;
    };

    /** Throws an Error with the given static message. */
    [[noreturn]] void throwError (const char* message);

    //==============================================================================
    /** The kind of a type. The low four bits of a primitive kind's code are the byte
        size of its data; the top bit is set for the kinds whose description lives in
        a separate record.
    */
    enum class Kind : uint8_t
    {
        void_ = 0x00,
        int32 = 0x04,
        int64 = 0x08,
        float32 = 0x14,
        float64 = 0x18,
        boolean = 0x34,
        string = 0x44,
        vector = 0x50,
        primitiveArray = 0x60,
        object = 0x80,
        complexArray = 0x90
    };

    /** True for int32, int64, float32, float64 and bool. */
    constexpr bool isPrimitiveKind (Kind k) noexcept
    {
        return k == Kind::int32 || k == Kind::int64 || k == Kind::float32 || k == Kind::float64 || k == Kind::boolean;
    }

    /** The most elements a vector may hold. */
    constexpr uint32_t maxNumVectorElements = 256;

    /** The most elements Type::createArray accepts. */
    constexpr uint32_t maxNumArrayElements = 0xFFFFF;

    /** The most array elements, in all groups together, that a serialised type may declare. */
    constexpr uint32_t maxNumSerialisedArrayElements = 0x100000;

    /** How deeply arrays and objects may be nested in outside data: serialised types,
        type descriptions and JSON documents.
    */
    constexpr int maxNestingDepth = 256;

    //==============================================================================
    /** A pair of positions in serialised input: the current one and the end. Every
        read advances the current position and checks it against the end.
    */
    struct InputData
    {
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
    };

    /** Appends an unsigned number in groups of 7 bits, least significant group first,
        with the top bit of each byte set when another byte follows (1 to 5 bytes).
    */
    void appendVarUInt32 (std::vector<uint8_t>& destination, uint32_t value);

    /** Reads a number written by appendVarUInt32; fails "Malformed data". */
    uint32_t readVarUInt32 (InputData& input);

    //==============================================================================
    struct ElementTypeAndOffset;
    struct MemberNameAndType;

    /** The description of a value: its kind and, for vectors, arrays and objects, what
        they hold.

        Copies behave as deep copies: changing a copy never changes the original. The
        records of objects and complex arrays are shared between copies until one of
        them is changed, so copying a type (and taking a view of an element) allocates
        nothing. Moving a type leaves the source void.
    */
    class Type
    {
    public:
        Type() noexcept = default;
        Type (const Type&) noexcept;
        Type (Type&&) noexcept;
        Type& operator= (const Type&) noexcept;
        Type& operator= (Type&&) noexcept;
        ~Type();

        //==============================================================================
        static Type createVoid() noexcept { return {}; }
        static Type createInt32() noexcept { return Type (Kind::int32); }
        static Type createInt64() noexcept { return Type (Kind::int64); }
        static Type createFloat32() noexcept { return Type (Kind::float32); }
        static Type createFloat64() noexcept { return Type (Kind::float64); }
        static Type createBool() noexcept { return Type (Kind::boolean); }
        static Type createString() noexcept { return Type (Kind::string); }

        /** The primitive type for int32_t, int64_t, float, double or bool. */
        template <typename Primitive>
        static Type createPrimitive() noexcept;

        /** A vector of a primitive kind; more than 256 elements fails "Too many vector elements". */
        static Type createVector (Kind elementKind, uint32_t numElements);

        /** An array of numElements elements of the given type: a primitive array for
            primitive and (non-empty) vector elements, otherwise a complex array with
            one group. More than 1,048,575 elements fails "Too many array elements".
        */
        static Type createArray (const Type& elementType, uint32_t numElements);

        /** A primitive array of zero void elements. */
        static Type createEmptyArray() noexcept;

        /** An object with the given class name and no members. */
        static Type createObject (std::string_view className);

        //==============================================================================
        Kind getKind() const noexcept { return kind; }

        bool isVoid() const noexcept { return kind == Kind::void_; }
        bool isInt32() const noexcept { return kind == Kind::int32; }
        bool isInt64() const noexcept { return kind == Kind::int64; }
        bool isInt() const noexcept { return isInt32() || isInt64(); }
        bool isFloat32() const noexcept { return kind == Kind::float32; }
        bool isFloat64() const noexcept { return kind == Kind::float64; }
        bool isFloat() const noexcept { return isFloat32() || isFloat64(); }
        bool isBool() const noexcept { return kind == Kind::boolean; }
        bool isPrimitive() const noexcept { return isPrimitiveKind (kind); }
        bool isString() const noexcept { return kind == Kind::string; }
        bool isVector() const noexcept { return kind == Kind::vector; }
        bool isPrimitiveArray() const noexcept { return kind == Kind::primitiveArray; }
        bool isComplexArray() const noexcept { return kind == Kind::complexArray; }
        bool isArray() const noexcept { return isPrimitiveArray() || isComplexArray(); }
        bool isObject() const noexcept { return kind == Kind::object; }

        //==============================================================================
        /** 1 for primitives and strings, the count of a vector or array, the member count
            of an object. Fails "This type doesn't have sub-elements" for void.
        */
        uint32_t getNumElements() const;

        /** The single element type of a vector or array. */
        Type getElementType() const;

        /** The type of an element or member and its byte offset in the data. */
        ElementTypeAndOffset getElementTypeAndOffset (uint32_t index) const;

        /** An object's member: its name and type. */
        MemberNameAndType getObjectMember (uint32_t index) const;

        /** The index of the member with this name, or -1. Fails for non-objects. */
        int getObjectMemberIndex (std::string_view name) const;

        /** An object's class name. Fails for non-objects. */
        std::string_view getObjectClassName() const;

        /** The number of data bytes a value of this type occupies. A size beyond the
            range of size_t gives the largest size_t.
        */
        size_t getValueDataSize() const;

        /** True when data of this type can hold string handles. */
        bool usesStrings() const;

        bool operator== (const Type&) const;

        //==============================================================================
        /** Appends elements to a primitive or complex array, merging runs of equal type. */
        void addArrayElements (const Type& elementType, uint32_t count);

        /** Appends a member to an object. The name is checked before anything changes. */
        void addMember (std::string_view name, const Type& memberType);

        /** Calls the visitor with the address of every string handle in data of this
            type, in data order.
        */
        void forEachStringHandle (void* data, const std::function<void (void* handle)>& visitor) const;

        //==============================================================================
        /** The serialised form of this type. */
        std::vector<uint8_t> serialise() const;

        /** Appends the serialised form of this type. */
        void serialise (std::vector<uint8_t>& destination) const;

        /** Reads a serialised type; fails "Malformed data". */
        static Type deserialise (InputData& input);

        /** The number of bytes serialise() writes. */
        size_t getSerialisedSize() const;

        /** Describes this type as an object value. */
        Value toValue() const;

        /** Reads a type from a description made by toValue(). */
        static Type fromValue (const ValueView& description);

    private:
        struct ObjectRecord;
        struct ComplexArrayRecord;

        struct Fixed
        {
            Kind elementKind;
            uint32_t numElements;
            uint32_t vectorSize;
        };

        union Content
        {
            Fixed fixed;
            ObjectRecord* object;
            ComplexArrayRecord* complexArray;
        };

        Kind kind = Kind::void_;
        Content content { Fixed { Kind::void_, 0, 0 } };

        explicit Type (Kind k) noexcept
            : kind (k)
        {
        }

        void release() noexcept;
        void retain() const noexcept;
        void makeRecordUnique();

        friend struct detail::TypeAccess;
    };

    /** An element's type and its byte offset within its parent's data. */
    struct ElementTypeAndOffset
    {
        Type elementType;
        size_t offset = 0;
    };

    /** An object member's name and type. */
    struct MemberNameAndType
    {
        std::string_view name;
        Type type;
    };

    template <typename Primitive>
    Type Type::createPrimitive() noexcept
    {
        if constexpr (std::is_same_v<Primitive, int32_t>)
            return createInt32();
        else if constexpr (std::is_same_v<Primitive, int64_t>)
            return createInt64();
        else if constexpr (std::is_same_v<Primitive, float>)
            return createFloat32();
        else if constexpr (std::is_same_v<Primitive, double>)
            return createFloat64();
        else if constexpr (std::is_same_v<Primitive, bool>)
            return createBool();
        else
            static_assert (std::is_same_v<Primitive, bool>, "not a primitive type");
    }

    //==============================================================================
    /** Turns texts into 32-bit handles and back. Handle 0 is the empty text. */
    class StringDictionary
    {
    public:
        struct Handle
        {
            uint32_t handle = 0;

            bool operator== (const Handle&) const = default;
        };

        virtual ~StringDictionary() = default;

        /** The handle of a text, adding the text when it is new. */
        virtual Handle getHandleForString (std::string_view text) = 0;

        /** The text of a handle. */
        virtual std::string_view getStringForHandle (Handle handle) const = 0;
    };

    /** A dictionary holding every text once, each followed by a zero byte, in one
        growing buffer. A handle is its text's offset plus one; texts are never removed.
    */
    class SimpleStringDictionary : public StringDictionary
    {
    public:
        SimpleStringDictionary() = default;

        Handle getHandleForString (std::string_view text) override;
        std::string_view getStringForHandle (Handle handle) const override;

        /** Removes every text. */
        void clear() noexcept;

        /** The storage: the texts in the order they were first stored, each followed by a zero byte. */
        const char* getRawData() const noexcept { return strings.data(); }
        size_t getRawDataSize() const noexcept { return strings.size(); }

        /** Replaces the storage with a copy of these bytes and rebuilds the sorted index.
            A last text without its zero byte gets one.
        */
        void setRawData (const void* data, size_t numBytes);

    private:
        std::vector<char> strings;

        // The index: the handles of all texts sorted by their bytes, held in consecutive
        // sorted chunks of limited size, so that adding a text moves one chunk and not
        // the whole index.
        std::vector<std::vector<uint32_t>> sortedHandles;

        struct IndexPosition
        {
            size_t chunk = 0, position = 0;
        };

        std::string_view textAt (uint32_t handle) const noexcept;
        IndexPosition findLowerBound (std::string_view text) const noexcept;
    };

    /** A read-only dictionary over a serialised dictionary block (texts each followed
        by a zero byte). Handle h names the text at offset h - 1.
    */
    class SerialisedStringDictionary : public StringDictionary
    {
    public:
        SerialisedStringDictionary() = default;
        SerialisedStringDictionary (const void* block, size_t numBytes) noexcept
            : data (static_cast<const char*> (block))
            , size (numBytes)
        {
        }

        /** Not supported: a serialised dictionary cannot take new texts. */
        Handle getHandleForString (std::string_view) override;

        /** Fails "Malformed data" for a handle outside the block. */
        std::string_view getStringForHandle (Handle handle) const override;

    private:
        const char* data = nullptr;
        size_t size = 0;
    };

    //==============================================================================
    struct MemberNameAndValue;

    /** A view of a value: its type, a pointer to its data and a pointer to its string
        dictionary. It owns neither.
    */
    class ValueView
    {
    public:
        ValueView() noexcept = default;
        ValueView (Type type, void* data, StringDictionary* dictionary) noexcept;

        const Type& getType() const noexcept { return type; }
        Kind getKind() const noexcept { return type.getKind(); }

        void* getRawData() noexcept { return data; }
        const void* getRawData() const noexcept { return data; }
        void setRawData (void* newData) noexcept { data = static_cast<uint8_t*> (newData); }

        StringDictionary* getDictionary() const noexcept { return stringDictionary; }
        void setDictionary (StringDictionary* d) noexcept { stringDictionary = d; }

        bool isVoid() const noexcept { return type.isVoid(); }
        bool isInt32() const noexcept { return type.isInt32(); }
        bool isInt64() const noexcept { return type.isInt64(); }
        bool isInt() const noexcept { return type.isInt(); }
        bool isFloat32() const noexcept { return type.isFloat32(); }
        bool isFloat64() const noexcept { return type.isFloat64(); }
        bool isFloat() const noexcept { return type.isFloat(); }
        bool isBool() const noexcept { return type.isBool(); }
        bool isPrimitive() const noexcept { return type.isPrimitive(); }
        bool isString() const noexcept { return type.isString(); }
        bool isVector() const noexcept { return type.isVector(); }
        bool isPrimitiveArray() const noexcept { return type.isPrimitiveArray(); }
        bool isComplexArray() const noexcept { return type.isComplexArray(); }
        bool isArray() const noexcept { return type.isArray(); }
        bool isObject() const noexcept { return type.isObject(); }

        /** The number of elements or members (Type::getNumElements). */
        uint32_t size() const { return type.getNumElements(); }

        //==============================================================================
        /** The view of an element or member. */
        ValueView operator[] (uint32_t index) const;

        /** The view of the named member, or a void view when there is none. Fails
            "This type is not an object" for a non-object.
        */
        ValueView operator[] (std::string_view name) const;

        /** An object member's name and view. */
        MemberNameAndValue getObjectMemberAt (uint32_t index) const;

        /** An object's class name. */
        std::string_view getObjectClassName() const { return type.getObjectClassName(); }

        //==============================================================================
        /** Readers. Each converts the data to the target type; with a default given, the
            default is returned where a conversion is not possible, otherwise that fails.
            A vector of exactly one element reads as that element.
        */
        int32_t readAsInt32 (const int32_t* defaultValue = nullptr) const;
        int64_t readAsInt64 (const int64_t* defaultValue = nullptr) const;
        float readAsFloat32 (const float* defaultValue = nullptr) const;
        double readAsFloat64 (const double* defaultValue = nullptr) const;
        bool readAsBool (const bool* defaultValue = nullptr) const;
        std::string_view readAsString (const std::string_view* defaultValue = nullptr) const;

        /** Reads as int32_t, int64_t, float, double, bool, std::string_view or std::string. */
        template <typename Target>
        Target get() const;

        /** The same, returning the default where no conversion is possible. */
        template <typename Target>
        Target getWithDefault (Target defaultValue) const;

        //==============================================================================
        /** Walks the elements or members in order; the same as operator[] over the
            indexes 0 to size() - 1, but each step costs the same however long the value.
        */
        class Iterator
        {
        public:
            ValueView operator*() const;
            Iterator& operator++();
            bool operator== (const Iterator& other) const noexcept { return index == other.index; }

            /** The member name when walking an object, otherwise empty. */
            std::string_view getName() const;

        private:
            friend class ValueView;
            Iterator (const ValueView* v, uint32_t i) noexcept
                : parent (v)
                , index (i)
            {
            }

            const ValueView* parent = nullptr;
            uint32_t index = 0;
            uint32_t group = 0, indexInGroup = 0;
            size_t offset = 0;
        };

        Iterator begin() const;
        Iterator end() const;

        //==============================================================================
        /** Reads a serialised value and hands the handler a view whose data points into
            the input and whose dictionary reads the stored dictionary block. Nothing is
            copied, so the view is valid only during the call.
        */
        static void deserialise (InputData& input, const std::function<void (const ValueView&)>& handler);

    private:
        Type type;
        uint8_t* data = nullptr;
        StringDictionary* stringDictionary = nullptr;

        friend class Value;
    };

    /** An object member's name and view. */
    struct MemberNameAndValue
    {
        std::string_view name;
        ValueView value;
    };

    //==============================================================================
    /** Texts, or the arithmetic types that map onto a primitive kind. */
    template <typename T>
    concept ScalarOrText = std::is_arithmetic_v<std::remove_cvref_t<T>> || std::is_convertible_v<T, std::string_view>;

    /** A value that owns its packed data and its string dictionary. */
    class Value
    {
    public:
        Value() noexcept;
        Value (const Value&);
        Value (Value&&) noexcept;
        Value& operator= (const Value&);
        Value& operator= (Value&&) noexcept;
        ~Value() = default;

        /** A value of this type with zero-filled data. */
        explicit Value (const Type& type);

        /** A value of this type with a copy of these bytes. */
        Value (const Type& type, const void* data, size_t numBytes);

        /** A copy of the view's type and data, with its strings re-created in this
            value's own dictionary.
        */
        Value (const ValueView& source);
        Value& operator= (const ValueView& source);

        //==============================================================================
        static Value createInt32 (int32_t);
        static Value createInt64 (int64_t);
        static Value createFloat32 (float);
        static Value createFloat64 (double);
        static Value createBool (bool);
        static Value createString (std::string_view);
        static Value createEmptyArray();
        static Value createObject (std::string_view className);

        //==============================================================================
        const ValueView& getView() const noexcept { return view; }
        operator const ValueView&() const noexcept { return view; }

        const Type& getType() const noexcept { return view.getType(); }
        Kind getKind() const noexcept { return view.getKind(); }
        const void* getRawData() const noexcept { return packedData.data(); }
        size_t getRawDataSize() const noexcept { return packedData.size(); }
        const SimpleStringDictionary& getDictionary() const noexcept { return dictionary; }

        bool isVoid() const noexcept { return view.isVoid(); }
        bool isInt32() const noexcept { return view.isInt32(); }
        bool isInt64() const noexcept { return view.isInt64(); }
        bool isInt() const noexcept { return view.isInt(); }
        bool isFloat32() const noexcept { return view.isFloat32(); }
        bool isFloat64() const noexcept { return view.isFloat64(); }
        bool isFloat() const noexcept { return view.isFloat(); }
        bool isBool() const noexcept { return view.isBool(); }
        bool isPrimitive() const noexcept { return view.isPrimitive(); }
        bool isString() const noexcept { return view.isString(); }
        bool isVector() const noexcept { return view.isVector(); }
        bool isPrimitiveArray() const noexcept { return view.isPrimitiveArray(); }
        bool isComplexArray() const noexcept { return view.isComplexArray(); }
        bool isArray() const noexcept { return view.isArray(); }
        bool isObject() const noexcept { return view.isObject(); }

        uint32_t size() const { return view.size(); }
        ValueView operator[] (uint32_t index) const { return view[index]; }
        ValueView operator[] (std::string_view name) const { return view[name]; }
        MemberNameAndValue getObjectMemberAt (uint32_t index) const;
        std::string_view getObjectClassName() const { return view.getObjectClassName(); }
        ValueView::Iterator begin() const { return view.begin(); }
        ValueView::Iterator end() const { return view.end(); }

        int32_t readAsInt32 (const int32_t* defaultValue = nullptr) const { return view.readAsInt32 (defaultValue); }
        int64_t readAsInt64 (const int64_t* defaultValue = nullptr) const { return view.readAsInt64 (defaultValue); }
        float readAsFloat32 (const float* defaultValue = nullptr) const { return view.readAsFloat32 (defaultValue); }
        double readAsFloat64 (const double* defaultValue = nullptr) const { return view.readAsFloat64 (defaultValue); }
        bool readAsBool (const bool* defaultValue = nullptr) const { return view.readAsBool (defaultValue); }
        std::string_view readAsString (const std::string_view* defaultValue = nullptr) const { return view.readAsString (defaultValue); }

        template <typename Target>
        Target get() const
        {
            return view.get<Target>();
        }

        template <typename Target>
        Target getWithDefault (Target defaultValue) const
        {
            return view.getWithDefault<Target> (std::move (defaultValue));
        }

        //==============================================================================
        /** Adds a member to an object value; its strings are re-created in this value's
            dictionary. A refused member leaves the value as it was.
        */
        void addMember (std::string_view name, const ValueView& memberValue);

        /** Adds a member from a type and its raw bytes (handles are taken as they are). */
        void addMember (std::string_view name, const Type& memberType, const void* memberData);

        template <ScalarOrText T>
        void addMember (std::string_view name, const T& memberValue)
        {
            addMember (name, fromScalar (memberValue).view);
        }

        /** Appends an element to an array value. */
        void addArrayElement (const ValueView& element);

        template <ScalarOrText T>
        void addArrayElement (const T& element)
        {
            addArrayElement (fromScalar (element).view);
        }

        /** Adds the member, or replaces it when the object already has one of that name.
            Fails "setMember() can only be called on an object" for a non-object.
        */
        void setMember (std::string_view name, const ValueView& newValue);

        template <ScalarOrText T>
        void setMember (std::string_view name, const T& newValue)
        {
            setMember (name, fromScalar (newValue).view);
        }

        /** Replaces a member or element: in place when the type is the same, otherwise
            (objects only) by rebuilding the object.
        */
        void setMemberAt (uint32_t index, const ValueView& newValue);

        //==============================================================================
        /** The serialised form: type, data and, when it holds any text, the dictionary. */
        std::vector<uint8_t> serialise() const;

        /** Reads a serialised value; fails "Malformed data". */
        static Value deserialise (InputData& input);

    private:
        std::vector<uint8_t> packedData;
        SimpleStringDictionary dictionary;
        ValueView view;

        void repoint() noexcept;
        void appendData (const ValueView& source);
        void appendRawData (const void* source, size_t numBytes);
        void remapStrings (const Type& type, void* data, StringDictionary& source);

        template <typename T>
        static Value fromScalar (const T& v)
        {
            using Plain = std::remove_cvref_t<T>;

            if constexpr (std::is_same_v<Plain, bool>)
                return createBool (v);
            else if constexpr (std::is_floating_point_v<Plain>)
                return sizeof (Plain) <= sizeof (float) ? createFloat32 (static_cast<float> (v)) : createFloat64 (static_cast<double> (v));
            else if constexpr (std::is_integral_v<Plain>)
                return sizeof (Plain) < sizeof (int64_t) ? createInt32 (static_cast<int32_t> (v)) : createInt64 (static_cast<int64_t> (v));
            else
                return createString (std::string_view (v));
        }
    };

    //==============================================================================
    template <typename Target>
    Target ValueView::get() const
    {
        if constexpr (std::is_same_v<Target, int32_t>)
            return readAsInt32();
        else if constexpr (std::is_same_v<Target, int64_t>)
            return readAsInt64();
        else if constexpr (std::is_same_v<Target, float>)
            return readAsFloat32();
        else if constexpr (std::is_same_v<Target, double>)
            return readAsFloat64();
        else if constexpr (std::is_same_v<Target, bool>)
            return readAsBool();
        else if constexpr (std::is_same_v<Target, std::string_view>)
            return readAsString();
        else if constexpr (std::is_same_v<Target, std::string>)
            return std::string (readAsString());
        else
            static_assert (std::is_same_v<Target, bool>, "no reader for this type");
    }

    template <typename Target>
    Target ValueView::getWithDefault (Target defaultValue) const
    {
        if constexpr (std::is_same_v<Target, int32_t>)
            return readAsInt32 (&defaultValue);
        else if constexpr (std::is_same_v<Target, int64_t>)
            return readAsInt64 (&defaultValue);
        else if constexpr (std::is_same_v<Target, float>)
            return readAsFloat32 (&defaultValue);
        else if constexpr (std::is_same_v<Target, double>)
            return readAsFloat64 (&defaultValue);
        else if constexpr (std::is_same_v<Target, bool>)
            return readAsBool (&defaultValue);
        else if constexpr (std::is_same_v<Target, std::string_view>)
            return readAsString (&defaultValue);
        else if constexpr (std::is_same_v<Target, std::string>)
        {
            const std::string_view d (defaultValue);
            return std::string (readAsString (&d));
        }
        else
            static_assert (std::is_same_v<Target, bool>, "no reader for this type");
    }
} // namespace plenk::value
