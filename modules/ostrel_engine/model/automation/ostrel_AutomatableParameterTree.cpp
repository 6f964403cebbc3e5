#include "ostrel_AutomatableParameterTree.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>

namespace ostrel::engine
{
    AutomatableParameterTree::TreeNode::TreeNode (const juce::String& groupName)
        : kind (NodeKind::group)
        , name (groupName)
    {
    }

    AutomatableParameterTree::TreeNode::TreeNode (AutomatableParameter* p)
        : kind (NodeKind::parameter)
        , parameter (p)
    {
    }

    AutomatableParameterTree::TreeNode::~TreeNode() = default;

    void AutomatableParameterTree::TreeNode::addSubNode (TreeNode* node)
    {
        if (node == nullptr)
            return;

        subNodes.add (node);
        node->parent = this;
    }

    //==============================================================================
    AutomatableParameterTree::AutomatableParameterTree()
        : rootNode (std::make_unique<TreeNode> ("root"))
    {
    }

    AutomatableParameterTree::~AutomatableParameterTree() = default;

    void AutomatableParameterTree::clear()
    {
        rootNode = std::make_unique<TreeNode> ("root");
    }
} // namespace ostrel::engine
