/*
 * Default observer: keeps the interface ID it is bound under, and attaches, detaches and updates
 * nothing.
 */
#include "CObserver.h"

CObserver::CObserver(IPMUnknown* boss, PMIID observerIID) : CPMUnknown<IObserver>(boss), fObserverIID(observerIID) {}

CObserver::~CObserver() = default;

void CObserver::AutoAttach() {}

void CObserver::AutoDetach() {}

void CObserver::Update(const ClassID&, ISubject*, const PMIID&, void*) {}
