#pragma once

namespace ostrel::engine
{
    class Edit;

    /** Remembers where the next pasted or newly made items of an edit go. */
    class EditInsertPoint
    {
    public:
        explicit EditInsertPoint (Edit& e)
            : edit (e)
        {
        }
        virtual ~EditInsertPoint() = default;

        Edit& edit;

        EditInsertPoint (const EditInsertPoint&) = delete;
        EditInsertPoint& operator= (const EditInsertPoint&) = delete;
    };
} // namespace ostrel::engine
