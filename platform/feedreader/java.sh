#!/bin/sh
# The installation's Java runtime: the web-feed node starts its feed reader
# through this path. It runs the JDK named by JAVA_HOME when there is one,
# else the java found on PATH.
if [ -n "${JAVA_HOME:-}" ] && [ -x "$JAVA_HOME/bin/java" ]; then
  exec "$JAVA_HOME/bin/java" "$@"
fi
exec java "$@"
