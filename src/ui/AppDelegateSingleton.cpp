#include "ui/AppDelegateSingleton.h"

AppDelegate* AppDelegateSingleton::create(QQmlEngine*, QJSEngine*)
{
    AppDelegate* delegate = AppDelegate::instance();
    QJSEngine::setObjectOwnership(delegate, QJSEngine::CppOwnership);
    return delegate;
}
