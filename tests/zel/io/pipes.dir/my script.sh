#!/bin/sh
echo "args: $#"
