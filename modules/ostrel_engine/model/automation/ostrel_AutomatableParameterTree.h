#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace ostrel::engine
{
    class AutomatableParameter;

    /** The parameters of an automatable item arranged for menus: groups with names, holding
        parameters and further groups in order. */
    class AutomatableParameterTree
    {
    public:
        enum class NodeKind : int
        {
            parameter = 0,
            group = 1
        };

        /** A parameter (no name) or a named group; owns its sub-nodes. */
        class TreeNode
        {
        public:
            /** A group node. */
            explicit TreeNode (const juce::String& groupName);
            /** A parameter node. */
            explicit TreeNode (AutomatableParameter*);
            ~TreeNode();

            /** Takes the node and appends it to the sub-nodes; this node becomes its parent. */
            void addSubNode (TreeNode*);

            const NodeKind kind;
            const juce::String name;
            const juce::ReferenceCountedObjectPtr<AutomatableParameter> parameter;
            juce::OwnedArray<TreeNode> subNodes;
            TreeNode* parent = nullptr;

        private:
            JUCE_DECLARE_NON_COPYABLE (TreeNode)
        };

        /** An empty group named "root". */
        AutomatableParameterTree();
        ~AutomatableParameterTree();

        /** Deletes the tree and starts again with an empty group named "root". */
        void clear();

        std::unique_ptr<TreeNode> rootNode;

    private:
        JUCE_DECLARE_NON_COPYABLE (AutomatableParameterTree)
    };
} // namespace ostrel::engine
