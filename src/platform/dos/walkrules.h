// The rules of a walk of a DOS name: which links it follows, and what it
// does at the final component.
#pragma once

namespace dos {

enum class LinkRule {
  kAny,     // every link is followed (the names of the directory search)
  kShared,  // a file read: in a world-writable sticky directory a link is
            // followed only when it belongs to this user or to the
            // directory's owner; elsewhere every link is (the kernel's rule)
  kOwn,     // a file written: a link anywhere is followed only when it
            // belongs to this user or to root
};

enum class FinalStep {
  kLookUp,  // the final component is looked up, a link there not followed
  kFollow,  // a link there is followed by the rule
  kOpen,    // the final file is opened for reading, a link followed by the rule
};

}  // namespace dos
