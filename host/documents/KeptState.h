#pragma once
#include "PMTypes.h"

#include <memory>

/// A persistent implementation whose state undo can keep and put back without writing it out. The kept
/// state shares the implementation's storage (see SharedChunks.h), so keeping it before every command
/// costs what the storage's index costs, not what the object holds. Implementations without it are kept
/// as their written bytes.
class PUBLIC_DECL IKeptState
{
public:
    virtual ~IKeptState();
    /// The state now; it stays as it is whatever the implementation does later.
    virtual std::shared_ptr<const void> KeepState() const = 0;
    /// Puts back a state that KeepState of an implementation of the same kind gave.
    virtual void PutState(const std::shared_ptr<const void>& state) = 0;
};
