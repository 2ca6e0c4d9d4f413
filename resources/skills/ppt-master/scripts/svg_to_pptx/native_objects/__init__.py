"""Objects that become native PowerPoint objects rather than drawings: equations, tables and charts."""
