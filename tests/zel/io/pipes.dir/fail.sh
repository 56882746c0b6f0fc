#!/bin/sh
cat > /dev/null
exit 3
